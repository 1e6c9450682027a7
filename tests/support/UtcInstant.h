#pragma once

#include <ctime>

// The system clock's instant of a date and time given in UTC.
inline timespec utc(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return {timegm(&tm), ms * 1'000'000L};
}
