/*
 * Reads the real-time clock and turns it into a local date-time, or into the seconds left until
 * one.
 */
#include "core/SystemClock.h"

#include "core/system/LocalZone.h"

TDateTime SystemClock::now() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    if (ts.tv_sec != second_ || localZoneReloads() != zone_) {
        second_ = ts.tv_sec;
        zone_ = localZoneReloads();
        secondStart_ = localDateTime({ts.tv_sec, 0});
    }
    // Only whole milliseconds are added: 999,999,999 ns gives 999 ms, so the result stays short of
    // the next second.
    return secondStart_ + static_cast<double>(ts.tv_nsec / 1'000'000) / MSecsPerDay;
}

double SystemClock::secondsUntil(TDateTime local) const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const double instant = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    return nextInstantAt(local, instant) - instant;
}
