/*
 * Converts between day-count date-times, calendar fields and instants of the system clock, and
 * formats them as text. Encoding and decoding both go through a day number and the milliseconds of
 * that day, and agree that a negative value's fraction counts away from zero. nextInstantAt works
 * the other way from localDateTime: it searches for the instant at which the local clock gets to a
 * reading, asking localtime_r for the offset at each step.
 */
#include "core/DateTime.h"

#include <cmath>
#include <cstdio>

namespace {

// Howard Hinnant's days_from_civil, shifted to the 1899-12-30 epoch.
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    // Division rounds toward zero, so a negative year is shifted first to land in the 400-year era
    // below it; yoe then stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Years start in March here, which puts the leap day last. (153 * mp + 2) / 5 is the days
    // before month mp: for April, mp is 1 and 155 / 5 gives March's 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr std::int64_t epochDays = daysFromCivil(1899, 12, 30);

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

// 1 January 0001 and 31 December 9999 as day numbers.
constexpr double minDay = -693593.0;
constexpr double maxDay = 2958465.0;

// 1 January 1970 as a day number.
constexpr double unixEpochDay = 25569.0;

// A local date-time as seconds since 1970 on a clock that knows no zones.
// A day before 30 December 1899 counts its time of day away from zero.
double wallSeconds(TDateTime t) {
    // For -1.25 the day is -1 and the fraction 0.25, so this counts 06:00 of day -1, not 18:00 of
    // day -2.
    const double day = std::trunc(t);
    return (day - unixEpochDay + std::fabs(t - day)) * SecsPerDay;
}

// Seconds the local clock is ahead of UTC at the second of `instant`.
long offsetAt(time_t instant) {
    std::tm tm{};
    localtime_r(&instant, &tm);
    return tm.tm_gmtoff;
}

time_t secondOf(double instant) {
    // A plain cast would round toward zero and put -0.5 in second 0 instead of second -1.
    return static_cast<time_t>(std::floor(instant));
}

// A few changes of offset at most lie between now and any time a day ahead.
constexpr int changesLookedThrough = 8;

} // namespace

std::int64_t dayNumber(int year, int month, int day) {
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
           epochDays;
}

TDateTime encodeDateTime(const CivilDateTime& c) {
    const auto ms = ((c.hour * 60LL + c.minute) * 60 + c.second) * 1000 + c.msec;
    const auto day = static_cast<double>(dayNumber(c.year, c.month, c.day));
    const double frac = static_cast<double>(ms) / static_cast<double>(MSecsPerDay);
    // 29 December 1899, 06:00 is day -1 and a quarter, stored as -1.25.
    return day >= 0 ? day + frac : day - frac;
}

std::optional<CivilDateTime> decodeDateTime(TDateTime t) {
    // A day of slack at both ends lets the first and last day keep their time of day; the exact
    // check follows once the day is known. NaN and infinity must go before llround.
    if (!std::isfinite(t) || t < minDay - 1 || t > maxDay + 1) {
        return std::nullopt;
    }
    // Rounding the whole value before splitting it lets a carry run through all the fields: a hair
    // under 2.0 becomes day 2, 00:00:00, never second 60 or hour 24.
    const std::int64_t total = std::llround(std::fabs(t) * static_cast<double>(MSecsPerDay));
    std::int64_t day = total / MSecsPerDay;
    if (t < 0) {
        day = -day;
    }
    if (static_cast<double>(day) < minDay || static_cast<double>(day) > maxDay) {
        return std::nullopt;
    }
    std::int64_t ms = total % MSecsPerDay;
    CivilDateTime c;
    civilFromDays(day + epochDays, c.year, c.month, c.day);
    c.msec = static_cast<int>(ms % 1000);
    ms /= 1000;
    c.second = static_cast<int>(ms % 60);
    ms /= 60;
    c.minute = static_cast<int>(ms % 60);
    c.hour = static_cast<int>(ms / 60);
    return c;
}

TDateTime localDateTime(const timespec& ts) {
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    // Nanoseconds below a whole millisecond are dropped, so the result does not run ahead of the
    // instant.
    return encodeDateTime({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                           tm.tm_sec, static_cast<int>(ts.tv_nsec / 1'000'000)});
}

double nextInstantAt(TDateTime local, double from) {
    const double wall = wallSeconds(local);
    // Neither NaN nor infinity may get to the casts to time_t below. A NaN compares false, which
    // gives `from`.
    if (!std::isfinite(wall) || !std::isfinite(from)) {
        return wall > from ? wall : from;
    }
    double t = from;
    // Each pass supposes that the offset at t lasts until `local`. With clocks going from 02:00 to
    // 03:00 and `local` 02:30, the first pass lands beyond the change and moves t to it; the
    // second finds 02:30 already passed and returns the change itself.
    for (int change = 0; change < changesLookedThrough; ++change) {
        const long offset = offsetAt(secondOf(t));
        const double reached = wall - static_cast<double>(offset);
        if (reached <= t) {
            return t;
        }
        if (offsetAt(secondOf(reached)) == offset) {
            return reached;
        }
        // The offset changes before the local clock gets there: go on from
        // the second of the change.
        time_t before = secondOf(t);
        time_t after = secondOf(reached);
        // Halves the gap while `before` has the old offset and `after` another, until they are
        // neighbouring seconds.
        while (after - before > 1) {
            const time_t mid = before + (after - before) / 2;
            (offsetAt(mid) == offset ? before : after) = mid;
        }
        t = static_cast<double>(after);
    }
    // Reached only after the last permitted change; t is then that change, and the local clock may
    // still be short of `local`.
    return t;
}

TDateTime dateOf(TDateTime t) {
    // Truncation, not floor, matches decodeDateTime: -1.25 belongs to day -1.
    return std::trunc(t);
}

std::string formatTime(TDateTime t) {
    const CivilDateTime c = decodeDateTime(t).value_or(CivilDateTime{0, 0, 0});
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", c.hour, c.minute, c.second);
    return buf;
}

std::string formatDateTime(TDateTime t) {
    // The three zeros replace the default date of 30 December 1899; the time fields are zero by
    // default.
    const CivilDateTime c = decodeDateTime(t).value_or(CivilDateTime{0, 0, 0});
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour,
                  c.minute, c.second);
    return buf;
}
