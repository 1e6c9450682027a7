#include "engine/DueRule.h"
#include "tests/engine/TickFixture.h"
#include "tests/support/ScopedTz.h"
#include "tests/support/UtcInstant.h"
#include "tests/support/ZoneClock.h"

#include <cctype>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <utility>

namespace {

class ChimeTickTest : public TickFixture {};

struct DueCase {
    double offsetSeconds;
    bool due;
};

class DueWindowTest : public ::testing::TestWithParam<DueCase> {};

TEST_P(DueWindowTest, FiresWithinFiveWholeSecondsOnEitherSide) {
    const TDateTime time = noon + GetParam().offsetSeconds * second;
    EXPECT_EQ(isDue(time, false, noon), GetParam().due);
    EXPECT_FALSE(isDue(time, true, noon));
}

INSTANTIATE_TEST_SUITE_P(Offsets, DueWindowTest,
                         ::testing::Values(DueCase{0, true}, DueCase{5, true}, DueCase{-5, true},
                                           DueCase{5.999, true}, DueCase{-5.999, true},
                                           DueCase{6.001, false}, DueCase{-6.001, false},
                                           DueCase{6, false}, DueCase{-6, false},
                                           DueCase{86400, false}));

TEST(DueRuleTest, TimesThatAreNotNumbersOrFarAwayAreNeverDue) {
    for (const double t : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300}) {
        EXPECT_FALSE(isDue(t, false, noon)) << t;
    }
}

TEST_F(ChimeTickTest, TheScanFiresOnlyInsideTheWindow) {
    for (const DueCase c : {DueCase{5.999, true}, DueCase{-5.999, true}, DueCase{6.001, false},
                            DueCase{-6.001, false}, DueCase{6.9, false}, DueCase{-7.5, false}}) {
        ItemTable table;
        table.append(AnsiString("t"), noon + c.offsetSeconds * second, AnsiString("/a.wav"));
        dateTo(table, dateOf(noon));
        ChimeTick scan(table, lastpos, player, clock, view, status, view, record);
        scan.run();
        EXPECT_EQ(table[0].done, c.due) << c.offsetSeconds;
    }
}

// Memory is given back when a sound is over, not at every tick.
TEST_F(ChimeTickTest, ShowsTheClockAndLetsEventsRunWithAnEmptyTable) {
    tick.run();
    EXPECT_EQ(view.clock, "12:00:00");
    EXPECT_EQ(view.memoryReleases, 0);
    EXPECT_EQ(view.eventPasses, 1);
    EXPECT_EQ(view.steps, (std::vector<std::string>{"clock", "events", "watch"}));
    EXPECT_EQ(view.caption, "Velmora");
    EXPECT_TRUE(player.calls.empty());
}

TEST_F(ChimeTickTest, FiringMarksPlaysShowsAndAnnounces) {
    add("早", noon - 10 * second);
    const std::size_t i = add("午饭", noon + 5 * second, "/tones/午饭 铃.mp3");
    tick.run();

    EXPECT_TRUE(itms[i].done);
    EXPECT_FALSE(itms[0].done);
    EXPECT_EQ(player.calls,
              (std::vector<std::string>{"Open " + u("/tones/午饭 铃.mp3").bytes(), "Play"}));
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
        } else {
            player.overFlag = true; // and then it has ended
        }
        tick.run();
        captions.push_back(view.caption);
        clock.advanceSeconds(1);
    }
    EXPECT_EQ(captions,
              (std::vector<AnsiString>{u("一"), u("二"), u("三"), AnsiString("Velmora")}));
    EXPECT_EQ(view.shown, 3);
}

// A chime whose sound cannot play is still seen: the window comes up with
// its title, the status tells why it is silent, and the player's reason
// goes to the error box. The next entry fires at the next tick.
TEST_F(ChimeTickTest, AFailingOpenStillShowsTheEntryAndTellsWhy) {
    add("坏", noon, "/missing.wav");
    add("好", noon, "/tones/b.wav");
    player.missing = {"/missing.wav"};

    tick.run();
    EXPECT_TRUE(itms[0].done);
    EXPECT_FALSE(itms[1].done);
    EXPECT_EQ(view.shown, 1);
    EXPECT_EQ(view.caption, u("坏"));
    EXPECT_EQ(view.status, u("坏  状态:铃声无法播放"));
    EXPECT_EQ(view.failures, std::vector<AnsiString>{u("找不到指定的文件")});
    EXPECT_TRUE(view.started.empty());

    clock.advanceSeconds(1);
    tick.run();
    EXPECT_TRUE(itms[1].done);
    EXPECT_EQ(view.caption, u("好"));
    EXPECT_EQ(player.calls.back(), "Play");
    EXPECT_EQ(view.started, std::vector<AnsiString>{u("好")});
}

// The watch leaves the silent chime's status in place; the caption goes
// back to the idle one.
TEST_F(ChimeTickTest, TheStatusOfASilentChimeStays) {
    add("坏", noon, "/missing.wav");
    player.missing = {"/missing.wav"};
    tick.run();
    clock.advanceSeconds(1);
    tick.run();
    EXPECT_EQ(view.caption, "Velmora");
    EXPECT_EQ(view.status, u("坏  状态:铃声无法播放"));
}

TEST_F(ChimeTickTest, WatchTellsPlayingFromStillByTwoReadings) {
    status.show(u("钟  状态:正在报时"));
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
    status.show(rowText);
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

// The clock set forward past a pending entry's window: the entry fires late
// (the rules of a gap are CatchUpTest's). Set back into the window of an
// announced entry, it does not fire again; set back into a pending one's, it
// fires.
TEST_F(ChimeTickTest, AClockSetForwardFiresLateAndOneSetBackReachesOnlyPendingEntries) {
    add("一点", noon + 3600 * second);
    add("早", noon - 60 * second); // gone by before the first tick: it waits
    tick.run();
    clock.set(noon + 3607 * second);
    tick.run();
    EXPECT_EQ(player.calls.size(), 2u);
    EXPECT_EQ(view.caption, u("一点"));

    clock.set(noon + 3597 * second);
    tick.run();
    EXPECT_EQ(player.calls.size(), 2u);

    clock.set(noon - 62 * second);
    tick.run();
    EXPECT_EQ(player.calls.size(), 4u);
    EXPECT_EQ(view.caption, u("早"));
}

// A tick that finds every pending entry far from its time leaves the table
// unread while it stays unchanged and the clock stays clear of the entries'
// windows; each way of changing the table has the next tick scan it again.
TEST_F(ChimeTickTest, AnEntryChangedAfterAQuietTickIsTestedAtTheNext) {
    add("钟", noon + 3600 * second);
    const auto quietThenChanged = [&](const char* what, const std::function<void()>& change) {
        tick.run();
        const std::size_t calls = player.calls.size();
        change();
        tick.run();
        EXPECT_EQ(player.calls.size(), calls + 2) << what;
    };
    quietThenChanged("replace", [&] { itms.replace(0, u("钟"), noon, u("/tones/a.wav")); });
    quietThenChanged("mark", [&] { itms.mark(0, false); });
    quietThenChanged("re-date", [&] { itms.moveToDay(itms.day()); });
    quietThenChanged("load", [&] {
        itms.load(itms.day(), [&](TItmArray& entries, TDateTime) {
            TItm read{};
            read.title.assign("载");
            read.time = noon;
            entries.push_back(read);
        });
    });
    quietThenChanged("append", [&] { add("新", noon); });
}

// The clock moving towards a pending entry, forward or back, reaches its
// window at the same tick as a tick that scans every time.
TEST_F(ChimeTickTest, QuietTicksEndWhereTheClockNearsAnEntry) {
    for (const double offset : {20.0, -20.0}) {
        ItemTable table;
        table.append(AnsiString("t"), noon + offset * second, AnsiString("/a.wav"));
        dateTo(table, dateOf(noon));
        ChimeTick scan(table, lastpos, player, clock, view, status, view, record);
        int firedAt = 0;
        for (int s = 0; s <= 20 && !table[0].done; ++s) {
            clock.set(noon + (offset > 0 ? s : -s) * second);
            scan.run();
            firedAt = s;
        }
        EXPECT_TRUE(table[0].done) << offset;
        EXPECT_EQ(firedAt, 15) << offset;
    }
}

TEST_F(ChimeTickTest, NothingIsRedatedWhileTheDateStaysTheSame) {
    add("钟", noon + 7 * second);
    for (const double t : {0.0, 0.4999, -0.5}) { // to 23:59:59.99 and back to 00:00
        clock.set(dateOf(noon) + 0.5 + t);
        tick.run();
    }
    EXPECT_TRUE(view.days.empty());
    EXPECT_EQ(itms[0].time, noon + 7 * second);
    EXPECT_EQ(itms.day(), dateOf(noon));
}

struct Rollover {
    const char* what;
    TDateTime to; // the first reading on the new day
};

void PrintTo(const Rollover& r, std::ostream* os) {
    *os << r.what;
}

class RolloverTest : public ChimeTickTest, public ::testing::WithParamInterface<Rollover> {};

// Every entry moves by the days between, forward or back, keeps its time of
// day and its distance from today, and is pending again; the view is told
// once. An entry due at the new moment fires in that same tick.
TEST_P(RolloverTest, TheTableMovesToTheNewDayAsAStartThereWouldDateIt) {
    const TDateTime today = dateOf(noon);
    const TDateTime to = GetParam().to;
    const TDateTime days = dateOf(to) - today;
    const std::vector<TDateTime> times = {today + 8.0 / 24, today + 0.999, today - 2 + 0.25,
                                          today + 3 + 0.75, to - days - 2 * second};
    for (const TDateTime t : times) {
        add("钟", t);
    }
    itms.mark(0, true);
    itms.mark(2, true);
    const std::size_t firing = times.size() - 1;

    clock.set(to);
    tick.run();

    EXPECT_EQ(itms.day(), dateOf(to));
    EXPECT_EQ(view.days, std::vector<TDateTime>{dateOf(to)});
    EXPECT_EQ(view.steps, (std::vector<std::string>{"clock", "redate", "events", "watch"}));
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_NEAR(itms[i].time, times[i] + days, 1e-9) << i;
        EXPECT_EQ(itms[i].done, i == firing) << i;
    }
    EXPECT_EQ(view.caption, u("钟"));
    EXPECT_EQ(player.calls.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Days, RolloverTest,
    ::testing::Values(Rollover{"midnight", dateOf(noon) + 1 + 0.2 * second},
                      Rollover{"a suspend over three days", dateOf(noon) + 3 + 10.0 / 24},
                      Rollover{"the clock set back a day", dateOf(noon) - 1 + 0.5}),
    [](const ::testing::TestParamInfo<Rollover>& p) {
        std::string name;
        for (const char* c = p.param.what; *c; ++c) {
            if (std::isalpha(static_cast<unsigned char>(*c))) {
                name += *c;
            }
        }
        return name;
    });

// An hour lost in spring and one gained in autumn change no date; the
// midnight after each moves the table by exactly one day, and an entry keeps
// its local time of day.
TEST_F(ChimeTickTest, DaylightSavingChangesMoveNothingButMidnightDoes) {
    const ScopedTz berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Step {
        timespec at;
        int days; // how far the table has moved from the first day
    };
    for (const auto& [first, steps] :
         {std::pair{utc(2026, 3, 29, 0, 59, 59), // 01:59:59 CET, then 03:00:00 CEST
                    std::vector<Step>{{utc(2026, 3, 29, 1, 0, 0), 0},
                                      {utc(2026, 3, 29, 21, 59, 59), 0},
                                      {utc(2026, 3, 29, 22, 0, 0), 1}}},
          std::pair{utc(2026, 10, 25, 0, 59, 59), // 02:59:59 CEST, then 02:00:00 CET
                    std::vector<Step>{{utc(2026, 10, 25, 1, 0, 0), 0},
                                      {utc(2026, 10, 25, 22, 59, 59), 0},
                                      {utc(2026, 10, 25, 23, 0, 0), 1}}}}) {
        ItemTable table;
        ZoneClock zone;
        zone.at = first;
        const TDateTime day = dateOf(zone.now());
        table.append(AnsiString("t"), day + 8.0 / 24, AnsiString("/a.wav"));
        dateTo(table, day);
        ChimeTick zoned(table, lastpos, player, zone, view, status, view, record);
        zoned.run();
        for (const Step& s : steps) {
            zone.at = s.at;
            zoned.run();
            EXPECT_EQ(table.day(), day + s.days) << s.at.tv_sec;
            EXPECT_NEAR(table[0].time, day + s.days + 8.0 / 24, 1e-9) << s.at.tv_sec;
        }
    }
}

} // namespace
