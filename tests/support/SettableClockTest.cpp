/*
 * Checks that the clock moves only when told to.
 */
#include "tests/support/SettableClock.h"

#include <gtest/gtest.h>

namespace {

TEST(SettableClock, StandsStillUntilSetOrAdvanced) {
    SettableClock clock(45351.5);
    EXPECT_EQ(clock.now(), 45351.5);
    EXPECT_EQ(clock.now(), 45351.5);
    // 21600 seconds are a quarter of a day, so 45351.5 becomes 45351.75.
    clock.advanceSeconds(21600);
    EXPECT_DOUBLE_EQ(clock.now(), 45351.75);
    clock.set(-1.25);
    EXPECT_EQ(clock.now(), -1.25);
}

} // namespace
