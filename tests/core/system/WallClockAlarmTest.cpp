#include "core/system/WallClockAlarm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

bool readableWithin(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) == 1;
}

// The alarm goes off at its moment and not before; taking it leaves it spent
// until it is armed again.
TEST(WallClockAlarmTest, GoesOffAtItsMomentAndIsSpentOnceTaken) {
    WallClockAlarm alarm;
    ASSERT_GE(alarm.fd(), 0);
    EXPECT_FALSE(readableWithin(alarm.fd(), 0));
    const auto start = Clock::now();
    alarm.arm(0.3);
    EXPECT_FALSE(readableWithin(alarm.fd(), 100));
    ASSERT_TRUE(readableWithin(alarm.fd(), 60'000));
    EXPECT_GE(Clock::now() - start, 250ms);
    alarm.take();
    EXPECT_FALSE(readableWithin(alarm.fd(), 300));

    alarm.arm(60);
    alarm.arm(0.05);
    EXPECT_TRUE(readableWithin(alarm.fd(), 60'000)) << "a later arm replaces the earlier";
    alarm.take();
    alarm.arm(0.1);
    alarm.take();
    EXPECT_FALSE(readableWithin(alarm.fd(), 300)) << "taking disarms it";
}

} // namespace
