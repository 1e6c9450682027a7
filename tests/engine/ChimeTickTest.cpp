#include "ChimeTick.h"
#include "DueRule.h"
#include "FakeChimeView.h"
#include "FakeMediaPlayer.h"
#include "SettableClock.h"

#include <gtest/gtest.h>

namespace {

const TDateTime noon = dayNumber(2026, 12, 15) + 0.5;
const double second = 1.0 / SecsPerDay;

AnsiString u(const char* utf8) {
    return ansi::fromUtf8(utf8);
}

class ChimeTickTest : public ::testing::Test {
protected:
    std::size_t add(const char* title, TDateTime time, const char* ring = "/tones/a.wav") {
        const std::size_t i = itms.append();
        itms.replace(i, u(title), time, u(ring));
        return i;
    }

    ItemTable itms;
    std::int32_t lastpos = 0;
    FakeMediaPlayer player;
    SettableClock clock{noon};
    FakeChimeView view;
    ChimeTick tick{itms, lastpos, player, clock, view};
};

struct DueCase {
    double offsetSeconds;
    bool due;
};

class DueWindowTest : public ::testing::TestWithParam<DueCase> {};

TEST_P(DueWindowTest, FiresWithinFiveWholeSecondsOnEitherSide) {
    TItm it{};
    it.time = noon + GetParam().offsetSeconds * second;
    EXPECT_EQ(isDue(it, noon), GetParam().due);
    it.done = true;
    EXPECT_FALSE(isDue(it, noon));
}

INSTANTIATE_TEST_SUITE_P(Offsets, DueWindowTest,
                         ::testing::Values(DueCase{0, true}, DueCase{5, true}, DueCase{-5, true},
                                           DueCase{5.999, true}, DueCase{-5.999, true},
                                           DueCase{6.001, false}, DueCase{-6.001, false},
                                           DueCase{6, false}, DueCase{-6, false},
                                           DueCase{86400, false}));

TEST(DueRuleTest, TimesThatAreNotNumbersOrFarAwayAreNeverDue) {
    for (const double t : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300}) {
        TItm it{};
        it.time = t;
        EXPECT_FALSE(isDue(it, noon)) << t;
    }
}

TEST_F(ChimeTickTest, TheScanFiresOnlyInsideTheWindow) {
    for (const DueCase c : {DueCase{5.999, true}, DueCase{-5.999, true}, DueCase{6.001, false},
                            DueCase{-6.001, false}, DueCase{6.9, false}, DueCase{-7.5, false}}) {
        ItemTable table;
        table.replace(table.append(), "t", noon + c.offsetSeconds * second, "/a.wav");
        ChimeTick(table, lastpos, player, clock, view).run();
        EXPECT_EQ(table[0].done, c.due) << c.offsetSeconds;
    }
}

TEST_F(ChimeTickTest, ShowsTheClockTrimsAndLetsEventsRunWithAnEmptyTable) {
    tick.run();
    EXPECT_EQ(view.clock, "12:00:00");
    EXPECT_EQ(view.eventPasses, 1);
    EXPECT_EQ(view.caption, "Velmora");
    EXPECT_TRUE(player.calls.empty());
}

TEST_F(ChimeTickTest, FiringMarksPlaysShowsAndAnnounces) {
    add("早", noon - 10 * second);
    const std::size_t i = add("午饭", noon + 5 * second, "/tones/午饭 铃.mp3");
    tick.run();

    EXPECT_TRUE(itms[i].done);
    EXPECT_FALSE(itms[0].done);
    EXPECT_EQ(player.calls, (std::vector<std::string>{"Open " + u("/tones/午饭 铃.mp3"), "Play"}));
    EXPECT_EQ(view.images, (std::map<std::size_t, RowImage>{{i, ImagePast}}));
    EXPECT_EQ(view.shown, 1);
    EXPECT_EQ(view.caption, u("午饭"));
    EXPECT_EQ(view.status, u("午饭  状态:正在报时"));
}

TEST_F(ChimeTickTest, SeveralDueEntriesFireOneTickAtATimeInListOrder) {
    for (const char* t : {"一", "二", "三"}) {
        add(t, noon);
    }
    std::vector<AnsiString> captions;
    for (int k = 0; k < 4; ++k) {
        if (k < 3) {
            player.position += 100; // the last sound still plays
        }
        tick.run();
        captions.push_back(view.caption);
        clock.advanceSeconds(1);
    }
    EXPECT_EQ(captions, (std::vector<AnsiString>{u("一"), u("二"), u("三"), "Velmora"}));
    EXPECT_EQ(view.shown, 3);
}

TEST_F(ChimeTickTest, AFailingOpenLeavesTheEntryAnnouncedAndEndsTheTick) {
    add("坏", noon, "/missing.wav");
    add("好", noon, "/tones/b.wav");
    player.missing = {"/missing.wav"};

    EXPECT_THROW(tick.run(), EMCIDeviceError);
    EXPECT_TRUE(itms[0].done);
    EXPECT_FALSE(itms[1].done);
    EXPECT_TRUE(view.images.empty());
    EXPECT_EQ(view.shown, 0);
    EXPECT_EQ(view.status, "");

    tick.run();
    EXPECT_TRUE(itms[1].done);
    EXPECT_EQ(view.caption, u("好"));
    EXPECT_EQ(player.calls.back(), "Play");
}

TEST_F(ChimeTickTest, WatchTellsPlayingFromStillByTwoReadings) {
    view.status = u("钟  状态:正在报时");
    player.position = 250;
    tick.run();
    EXPECT_TRUE(view.stopEnabled);
    EXPECT_EQ(lastpos, 250);
    EXPECT_EQ(view.caption, "initial");
    EXPECT_EQ(view.status, u("钟  状态:正在报时"));

    tick.run();
    EXPECT_FALSE(view.stopEnabled);
    EXPECT_EQ(view.caption, "Velmora");
    EXPECT_EQ(view.status, "");
}

TEST_F(ChimeTickTest, IdleWatchKeepsStatusTextsThatAreNotAnnouncements) {
    const AnsiString rowText = u("  状态:还未报时 2026-12-15 13:00:00");
    view.status = rowText;
    tick.run();
    EXPECT_EQ(view.status, rowText);
}

TEST_F(ChimeTickTest, AnnouncedEntriesAreSkippedAndMarkingPendingAgainFiresThem) {
    add("钟", noon);
    itms.mark(0, true);
    tick.run();
    EXPECT_TRUE(player.calls.empty());

    itms.mark(0, false);
    tick.run();
    EXPECT_EQ(player.calls.size(), 2u);
}

TEST_F(ChimeTickTest, TheClockDecidesNotTheDateOfStart) {
    add("昨天", noon - 1);
    add("明天", noon + 1);
    tick.run();
    clock.set(noon + 1 + 7 * second); // forward past tomorrow's window
    tick.run();
    EXPECT_TRUE(player.calls.empty());

    clock.set(noon + 1 - 3 * second); // back into it
    tick.run();
    EXPECT_EQ(view.caption, u("明天"));
}

} // namespace
