/*
 * Keeps a one-shot timer set to an absolute wall-clock moment, so that a change of the system
 * clock shifts how long it waits.
 */
#include "core/system/WallClockAlarm.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

WallClockAlarm::WallClockAlarm()
    : fd_(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC)) {}

void WallClockAlarm::arm(double seconds) {
    if (!fd_) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Rounding down keeps the fraction non-negative: -0.25 splits into -1 and 0.75. A nanosecond
    // sum of 1'300'000'000 then carries one second and leaves 300'000'000.
    const double whole = std::floor(seconds);
    long nanos = now.tv_nsec + static_cast<long>((seconds - whole) * 1e9);
    itimerspec when{};
    when.it_value.tv_sec = now.tv_sec + static_cast<time_t>(whole) + nanos / 1'000'000'000;
    when.it_value.tv_nsec = nanos % 1'000'000'000;
    timerfd_settime(fd_.get(), TFD_TIMER_ABSTIME, &when, nullptr);
}

void WallClockAlarm::take() {
    std::uint64_t expirations = 0;
    while (read(fd_.get(), &expirations, sizeof expirations) < 0 && errno == EINTR) {
    }
    const itimerspec off{};
    timerfd_settime(fd_.get(), 0, &off, nullptr);
}
