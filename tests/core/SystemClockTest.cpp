#include "core/SystemClock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TDateTime readLocal() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return localDateTime(ts);
}

// A tolerance far below a millisecond, for the rounding of the sum.
constexpr double Ulps = 1e-9;

TEST(SystemClock, ReadsTheLocalDateAndTimeBetweenTwoReadings) {
    const SystemClock clock;
    for (int i = 0; i < 1000; ++i) {
        const TDateTime before = readLocal();
        const TDateTime now = clock.now();
        const TDateTime after = readLocal();
        ASSERT_GE(now, before - Ulps);
        ASSERT_LE(now, after + Ulps);
    }
}

} // namespace
