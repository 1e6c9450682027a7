// What the tick tells its record: one line for each firing, with how late
// it is, each entry marked missed, each sound that could not play and why,
// each stop of a chime and each change of day; a tick that does none of
// these tells nothing.
#include "tests/engine/TickFixture.h"

#include <string>
#include <vector>

namespace {

// The cases go by the name of their file.
using ChimeRecord = TickFixture;

using Lines = std::vector<std::string>;

TEST_F(ChimeRecord, AFiringIsRecordedWithHowLateItIs) {
    add("早", noon + 5 * second);
    add("准", noon + 30 * second);
    tick.run();
    runAt(noon + 30.5 * second);
    EXPECT_EQ(record.lines, (Lines{"fired 早 12:00:05 -5.0", "fired 准 12:00:30 0.5"}));
}

// A gap: the latest entry fires late, and each other one is recorded as
// missed, each in a line of its own, before the late firing.
TEST_F(ChimeRecord, AGapRecordsEachMissedEntryAndTheLateFiring) {
    add("一", noon + 10 * second);
    add("三", noon + 60 * second);
    add("二", noon + 30 * second);
    tick.run();
    runAt(noon + 180 * second);
    EXPECT_EQ(record.lines,
              (Lines{"missed 一 12:00:10", "missed 二 12:00:30", "fired 三 12:01:00 120.0"}));
}

TEST_F(ChimeRecord, ASoundThatCannotPlayIsRecordedWithItsReason) {
    add("坏", noon, "/missing.wav");
    player.missing = {"/missing.wav"};
    tick.run();
    EXPECT_EQ(record.lines,
              (Lines{"fired 坏 12:00:00 0.0", "silent 坏 12:00:00: 找不到指定的文件"}));
}

// A stop is recorded with the chime it stopped, whether its sound played or
// was still opening; a stop once the sound is over stops nothing.
TEST_F(ChimeRecord, AStopIsRecordedWithTheChimeItStopped) {
    add("响", noon);
    add("开", noon + 20 * second);
    tick.run();
    runAt(noon + 1 * second);
    player.position = 100;
    tick.stopSound();
    runAt(noon + 2 * second);
    tick.stopSound();

    player.holdAnswers = true;
    runAt(noon + 20 * second);
    tick.stopSound();
    EXPECT_EQ(record.lines, (Lines{"fired 响 12:00:00 0.0", "stopped 响 12:00:00",
                                   "fired 开 12:00:20 0.0", "stopped 开 12:00:20"}));
}

// The table dated on at midnight, or over a suspend of days, is one line;
// ticks of the same day and quiet ones tell nothing.
TEST_F(ChimeRecord, EachChangeOfDayIsRecorded) {
    add("远", noon + 3600 * second);
    for (int s = 0; s < 5; ++s) {
        runAt(noon + s * second);
    }
    EXPECT_TRUE(record.lines.empty());
    runAt(dateOf(noon) + 1 + 0.5 * second);
    runAt(dateOf(noon) + 3 + 0.5);
    EXPECT_EQ(record.lines,
              (Lines{"day 2026-12-15 -> 2026-12-16", "day 2026-12-16 -> 2026-12-18"}));
}

} // namespace
