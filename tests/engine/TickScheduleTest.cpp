// When the next tick is wanted: each second while the window is shown, a
// sound plays or an entry's firing window is near; otherwise a sleep that
// ends a second before the next window opens or the date changes, a minute
// at most. Entries fire in the same ticks, with the same texts, as they
// would with a tick each second.
#include "tests/engine/TickFixture.h"

#include <random>
#include <string>
#include <vector>

namespace {

// The cases go by the name of their file.
using TickSchedule = TickFixture;

struct Plan {
    const char* what;
    TDateTime now;
    std::vector<double> entries; // seconds from noon; below -1e6: announced
    int seconds;
};

void PrintTo(const Plan& p, std::ostream* os) {
    *os << p.what;
}

class NextTickTest : public TickFixture, public ::testing::WithParamInterface<Plan> {};

TEST_P(NextTickTest, SleepsUntilTheNextWindowOrMidnight) {
    const Plan& p = GetParam();
    for (const double e : p.entries) {
        const std::size_t i = add("钟", noon + (e < -1e6 ? e + 2e6 : e) * second);
        if (e < -1e6) {
            itms.mark(i, true);
        }
    }
    runAt(p.now);
    EXPECT_EQ(tick.secondsToNextTick(), p.seconds);
}

const TDateTime midnight = dateOf(noon) + 1;

INSTANTIATE_TEST_SUITE_P(
    Tables, NextTickTest,
    ::testing::Values(Plan{"an empty table", noon, {}, 60},
                      Plan{"an entry in an hour", noon, {3600}, 60},
                      Plan{"an entry 50 s ahead", noon, {50}, 43},
                      Plan{"an entry within its window", noon, {3}, 1},
                      Plan{"an entry just outside the window", noon, {7.5}, 1},
                      Plan{"an entry past, another ahead", noon, {-100, 30}, 23},
                      Plan{"every entry announced", noon, {-2e6 + 5, -2e6 + 40}, 60},
                      Plan{"midnight comes first", midnight - 30 * second, {}, 29},
                      Plan{"a second before midnight", midnight - 1.5 * second, {}, 1},
                      Plan{"past midnight, the next day's first", midnight + 0.5 * second, {}, 60}),
    [](const ::testing::TestParamInfo<Plan>& p) { return "Case" + std::to_string(p.index); });

// Back to a tick each second as soon as the window is shown or a sound
// plays, and while a firing waits for its sound.
TEST_F(TickSchedule, TicksEachSecondWhileShownPlayingOrOpening) {
    add("钟", noon + 3600 * second);
    tick.run();
    EXPECT_EQ(tick.secondsToNextTick(), 60);
    view.visible = true;
    EXPECT_EQ(tick.secondsToNextTick(), 1);
    view.visible = false;
    EXPECT_EQ(tick.secondsToNextTick(), 60);

    player.holdAnswers = true;
    runAt(noon + 3600 * second);
    view.visible = false;
    EXPECT_EQ(tick.secondsToNextTick(), 1) << "opening";
    player.answer();
    view.visible = false;
    runAt(noon + 3601 * second);
    EXPECT_EQ(tick.secondsToNextTick(), 1) << "starting";
    player.position = 200;
    runAt(noon + 3602 * second);
    EXPECT_EQ(tick.secondsToNextTick(), 1) << "playing";
    runAt(noon + 3603 * second);
    EXPECT_FALSE(view.stopEnabled);
    EXPECT_EQ(tick.secondsToNextTick(), 60) << "over";
}

// A table changed while the tick sleeps is looked at again at the next tick.
TEST_F(TickSchedule, AChangedTableIsLookedAtInASecond) {
    add("钟", noon + 3600 * second);
    tick.run();
    EXPECT_EQ(tick.secondsToNextTick(), 60);
    add("新", noon + 20 * second);
    EXPECT_EQ(tick.secondsToNextTick(), 1);
    runAt(noon + 1 * second);
    EXPECT_EQ(tick.secondsToNextTick(), 12);
}

// What one tick did: when, and what the window and the player were told.
struct Seen {
    int second;
    std::vector<std::string> calls;
    AnsiString caption;
    AnsiString status;
    bool operator==(const Seen&) const = default;
};

// Runs a hidden program's ticks from noon for `seconds`, each second or as
// the tick plans; the sound of each firing ends at once and the user hides
// the window again.
std::vector<Seen> tickThrough(const std::vector<TDateTime>& times, int seconds, bool sleeping) {
    ItemTable itms;
    for (std::size_t i = 0; i < times.size(); ++i) {
        itms.append(u(("钟" + std::to_string(i)).c_str()), times[i], u("/tones/a.wav"));
    }
    std::int32_t lastpos = 0;
    FakeMediaPlayer player;
    SettableClock clock{noon};
    FakeChimeView view;
    FakeChimeRecord record;
    StatusPanel status{view};
    dateTo(itms, dateOf(noon));
    ChimeTick tick(itms, lastpos, player, clock, view, status, view, record);
    std::vector<Seen> seen;
    for (int s = 0; s <= seconds; s += sleeping ? tick.secondsToNextTick() : 1) {
        clock.set(noon + s * second);
        player.calls.clear();
        tick.run();
        if (!player.calls.empty()) {
            seen.push_back({s, player.calls, view.caption, view.status});
            player.overFlag = true;
        }
        view.visible = false;
    }
    return seen;
}

TEST(TickScheduleTest, EntriesFireInTheSameTicksAsWithATickEachSecond) {
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> offset(0, 2 * 86400);
    std::vector<TDateTime> times;
    for (int i = 0; i < 40; ++i) {
        times.push_back(noon + offset(random) * second);
    }
    // Some close together, some at midnight and just after.
    times.push_back(noon + 100 * second);
    times.push_back(noon + 103 * second);
    times.push_back(noon + 109 * second);
    times.push_back(dateOf(noon) + 1 + 3 * second);
    times.push_back(dateOf(noon) + 1);
    const int span = 2 * 86400;
    const std::vector<Seen> eachSecond = tickThrough(times, span, false);
    EXPECT_GT(eachSecond.size(), 20u);
    EXPECT_EQ(tickThrough(times, span, true), eachSecond);
}

} // namespace
