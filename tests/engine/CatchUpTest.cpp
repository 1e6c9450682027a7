// Late, not lost: entries whose firing window went by between two ticks (a
// stall, a suspend, a clock set forward, an hour that daylight saving skips)
// or while other entries took the one firing a tick. The latest fires late
// if it is at most five minutes late; the others are marked announced
// without a sound, and the user is told.
#include "tests/engine/TickFixture.h"
#include "tests/support/ScopedTz.h"
#include "tests/support/UtcInstant.h"
#include "tests/support/ZoneClock.h"

#include <string>
#include <vector>

namespace {

// The cases go by the name of their file.
using CatchUp = TickFixture;

struct Gap {
    const char* what;
    std::vector<double> entries; // seconds from noon
    double stallTo;              // the next tick, in seconds from noon
    int fires;                   // which entry sounds late, or -1
    std::vector<int> told;       // which entries are marked without a sound
};

void PrintTo(const Gap& g, std::ostream* os) {
    *os << g.what;
}

class GapTest : public TickFixture, public ::testing::WithParamInterface<Gap> {};

TEST_P(GapTest, TheLatestFiresLateAndTheOthersAreTold) {
    const Gap& g = GetParam();
    const char* titles[] = {"一", "二", "三", "四"};
    for (std::size_t i = 0; i < g.entries.size(); ++i) {
        add(titles[i], noon + g.entries[i] * second);
    }
    tick.run();
    runAt(noon + g.stallTo * second);

    for (std::size_t i = 0; i < g.entries.size(); ++i) {
        EXPECT_TRUE(itms[i].done) << titles[i];
    }
    if (g.fires >= 0) {
        const AnsiString title = u(titles[g.fires]);
        EXPECT_EQ(player.calls, (std::vector<std::string>{"Open /tones/a.wav", "Play"}));
        EXPECT_EQ(view.caption, title);
        // The late firing's announcement takes the place of the count.
        EXPECT_EQ(view.status, title + u("  状态:正在报时"));
        EXPECT_EQ(view.shown, 1);
    } else {
        EXPECT_TRUE(player.calls.empty());
        EXPECT_EQ(view.status, missedStatus(g.told.size()));
        EXPECT_EQ(view.shown, 0);
    }
    if (g.told.empty()) {
        EXPECT_TRUE(view.missed.empty());
        return;
    }
    ASSERT_EQ(view.missed.size(), 1u);
    std::vector<AnsiString> told;
    for (const MissedChime& m : view.missed[0]) {
        told.push_back(m.title);
    }
    std::vector<AnsiString> expected;
    for (const int i : g.told) {
        expected.push_back(u(titles[i]));
    }
    EXPECT_EQ(told, expected);
}

INSTANTIATE_TEST_SUITE_P(
    CatchUpStalls, GapTest,
    ::testing::Values(Gap{"a 20 s stall across one entry", {10}, 22, 0, {}},
                      Gap{"a stall across three", {10, 30, 20}, 45, 1, {0, 2}},
                      Gap{"the latest just under five minutes late", {15, 8}, 314.5, 0, {1}},
                      Gap{"longer than five minutes", {10, 20}, 320.5, -1, {0, 1}},
                      Gap{"two at one time: the first in list order", {30, 30, 10}, 50, 0, {2, 1}},
                      Gap{"a clock set forward an hour", {600, 1800, 3590}, 3600, 2, {0, 1}}),
    [](const ::testing::TestParamInfo<Gap>& p) { return "Case" + std::to_string(p.index); });

// An entry that was due at the last tick, or whose window begins only after
// the tick reached, is not missed; neither is one whose window had already
// closed at the last tick. A clock set back marks nothing.
TEST_F(CatchUp, OnlyWindowsThatWentByUnseenAreMissed) {
    add("早", noon - 30 * second);  // gone by before the first tick
    add("将", noon + 20 * second);  // ahead of the next tick's window
    add("正", noon + 9.5 * second); // due at the next tick
    tick.run();
    runAt(noon + 4 * second);
    EXPECT_EQ(view.caption, u("正"));
    runAt(noon - 3600 * second);
    runAt(noon - 3599 * second);
    EXPECT_FALSE(itms[0].done);
    EXPECT_FALSE(itms[1].done);
    EXPECT_TRUE(view.missed.empty());
}

// Many entries due in one second: each tick in their window fires one, and
// when the window has gone by the first of the rest fires late and every
// other one is told, in ten lines and a count.
TEST_F(CatchUp, EntriesCrowdedOutOfTheirWindowAreMissed) {
    constexpr std::size_t count = 100'000;
    for (std::size_t i = 0; i < count; ++i) {
        itms.append(u("同"), noon + 10.5 * second, u("/tones/a.wav"));
    }
    std::size_t fired = 0;
    for (int s = 0; s <= 18; ++s) {
        runAt(noon + s * second);
        player.position += 10; // each sound plays on
    }
    for (std::size_t i = 0; i < count; ++i) {
        fired += itms[i].done ? 1 : 0;
    }
    EXPECT_EQ(fired, count);
    // Ticks at 5 to 16 s find the entries due; the tick at 17 s fires the
    // thirteenth late.
    EXPECT_EQ(player.calls.size(), 2u * 13);
    ASSERT_EQ(view.missed.size(), 1u);
    EXPECT_EQ(view.missed[0].size(), count - 13);
    const std::vector<AnsiString> lines = missedLines(view.missed[0]);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], u("12:00:10  同"));
    EXPECT_EQ(lines[10], u("……共 99987 个"));
}

// A firing that is waiting for its sound keeps every other entry from
// firing; an entry whose window closes meanwhile fires late once the first
// firing is complete.
TEST_F(CatchUp, AnEntryKeptWaitingByASlowOpenFiresLate) {
    player.holdAnswers = true;
    add("先", noon);
    add("后", noon + 3 * second);
    for (int s = 0; s <= 9; ++s) {
        runAt(noon + s * second);
        EXPECT_EQ(view.clock, formatTime(noon + s * second)) << s;
    }
    EXPECT_EQ(player.calls, std::vector<std::string>{"Open /tones/a.wav"});
    EXPECT_EQ(view.shown, 0);
    player.answer();
    EXPECT_EQ(view.caption, u("先"));
    runAt(noon + 10 * second);
    EXPECT_TRUE(itms[1].done);
    player.answer();
    EXPECT_EQ(view.caption, u("后"));
    EXPECT_TRUE(view.missed.empty());
}

// After a suspend over two nights the midnight move comes first: only the
// new day's entries whose window went by are missed.
TEST_F(CatchUp, ASuspendOverTwoNightsMissesOnlyTheNewDaysEntries) {
    const TDateTime day = dateOf(noon);
    add("八点", day + 8.0 / 24);
    add("九点", day + 21.0 / 24);
    add("晚", day + 23.5 / 24);
    runAt(day + 22.0 / 24);
    EXPECT_TRUE(itms[1].done == false && itms[2].done == false);
    runAt(day + 2 + 10.0 / 24);
    EXPECT_EQ(itms.day(), day + 2);
    EXPECT_TRUE(itms[0].done);
    EXPECT_FALSE(itms[1].done);
    EXPECT_FALSE(itms[2].done);
    EXPECT_TRUE(player.calls.empty());
    ASSERT_EQ(view.missed.size(), 1u);
    ASSERT_EQ(view.missed[0].size(), 1u);
    EXPECT_EQ(view.missed[0][0].title, u("八点"));
    EXPECT_EQ(view.status, u("状态:错过 1 个报时"));
}

// An entry fires at most once a calendar day: a clock set back across
// midnight, as a time server's correction may, re-arms no entry that has
// already fired for the day it returns to, and moving on again re-arms none
// that fired for the day after.
TEST_F(CatchUp, AClockSetBackAcrossMidnightFiresNothingTwice) {
    const TDateTime day = dateOf(noon);
    add("晚", day + 1 - 5 * second); // 23:59:55
    add("零点", day + 2 * second);   // 00:00:02
    runAt(day + 1 - 10 * second);    // 23:59:50: the first fires
    player.overFlag = true;
    runAt(day + 1 + 0.5 * second); // the next day: the second fires
    EXPECT_EQ(player.calls.size(), 4u);
    EXPECT_EQ(itms.day(), day + 1);

    player.overFlag = true;
    runAt(day + 1 - 3 * second); // set back to 23:59:57
    EXPECT_EQ(itms.day(), day);
    EXPECT_TRUE(itms[0].done);
    runAt(day + 1 - 2 * second);
    runAt(day + 1 + 1 * second); // past midnight again
    runAt(day + 1 + 3 * second);
    EXPECT_EQ(player.calls.size(), 4u);
    EXPECT_TRUE(itms[1].done);
    EXPECT_FALSE(itms[0].done); // due again at 23:59:55 of the new day
}

// Spring forward under a zone with daylight saving: the local clock goes
// from 01:59:59 to 03:00:00. The entries of the hour that never came are
// missed; the last five minutes' latest fires late.
TEST_F(CatchUp, TheHourThatDaylightSavingSkipsIsCaughtUp) {
    const ScopedTz berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    ZoneClock zone;
    zone.at = utc(2026, 3, 29, 0, 59, 59); // 01:59:59 CET
    const TDateTime day = dateOf(zone.now());
    ItemTable table;
    table.append(u("两点半"), day + 2.5 / 24, u("/a.wav"));
    table.append(u("两点五十七"), day + (2 + 57.0 / 60) / 24, u("/b.wav"));
    dateTo(table, day);
    ChimeTick zoned(table, lastpos, player, zone, view, status, view, record);
    zoned.run();
    zone.at = utc(2026, 3, 29, 1, 0, 0); // 03:00:00 CEST
    zoned.run();
    EXPECT_EQ(player.calls, (std::vector<std::string>{"Open /b.wav", "Play"}));
    EXPECT_TRUE(table[0].done);
    ASSERT_EQ(view.missed.size(), 1u);
    EXPECT_EQ(missedLines(view.missed[0]), std::vector<AnsiString>{u("02:30:00  两点半")});
}

} // namespace
