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

// The wait until a local time is real time: with no change of zone or of
// daylight-saving time in between, the difference of the two local times.
TEST(SystemClock, WaitsInRealSecondsUntilALocalTime) {
    const SystemClock clock;
    const TDateTime now = clock.now();
    const double wait = clock.secondsUntil(now + 30 / SecsPerDay);
    EXPECT_GT(wait, 29.0);
    EXPECT_LE(wait, 30.0 + 1e-6);
    EXPECT_EQ(clock.secondsUntil(now - 1 / SecsPerDay), 0.0);
}

} // namespace
