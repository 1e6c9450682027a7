// The nights that daylight saving begins and ends, in Berlin's zone, run by
// a hidden program that sleeps as the tick plans and by a shown one that
// ticks each second. Every entry of the night fires once, inside its firing
// window, in both, on the same ticks; only the hour that spring skips is
// caught up as any gap is (the latest of it at most five minutes late fires
// late, the others are told), and an entry of the hour that autumn repeats
// fires at its first coming, not again at its second.
#include "engine/DueRule.h"
#include "tests/engine/TickFixture.h"
#include "tests/support/ScopedTz.h"
#include "tests/support/UtcInstant.h"
#include "tests/support/ZoneClock.h"

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* Berlin = "CET-1CEST,M3.5.0,M10.5.0/3";

struct LocalTime {
    int hour;
    int minute;
    int second;
};

struct Night {
    const char* what;
    timespec from;
    timespec until;
    std::vector<LocalTime> entries;
    // The entries of the hour that the change skips.
    std::set<std::size_t> skipped;
};

void PrintTo(const Night& n, std::ostream* os) {
    *os << n.what;
}

// What became of each entry: the local times at which it fired, and whether
// it was told as missed.
struct Outcome {
    std::map<std::size_t, std::vector<TDateTime>> fired;
    std::set<std::size_t> told;
    int ticks = 0;
    bool operator==(const Outcome& o) const { return fired == o.fired && told == o.told; }
};

void PrintTo(const Outcome& o, std::ostream* os) {
    for (const auto& [entry, times] : o.fired) {
        for (const TDateTime t : times) {
            *os << entry << " fired at " << formatTime(t) << "; ";
        }
    }
    for (const std::size_t entry : o.told) {
        *os << entry << " told; ";
    }
}

// Runs the night's ticks from `from` to `until`: each second when `shown`,
// else as the tick plans. The sound of each firing ends at once, and a hidden
// program's window is hidden again after it.
Outcome runNight(const Night& n, bool shown) {
    ZoneClock clock;
    clock.at = n.from;
    const TDateTime day = dateOf(clock.now());
    ItemTable itms;
    for (std::size_t i = 0; i < n.entries.size(); ++i) {
        const LocalTime& e = n.entries[i];
        itms.append(u(std::to_string(i).c_str()),
                    day + ((e.hour * 60 + e.minute) * 60 + e.second) / SecsPerDay,
                    u(("/tones/" + std::to_string(i) + ".wav").c_str()));
    }
    std::int32_t lastpos = 0;
    FakeMediaPlayer player;
    FakeChimeView view;
    view.visible = shown;
    FakeChimeRecord record;
    StatusPanel status{view};
    dateTo(itms, day);
    ChimeTick tick(itms, lastpos, player, clock, view, status, view, record);
    Outcome out;
    while (clock.at.tv_sec <= n.until.tv_sec) {
        player.calls.clear();
        tick.run();
        ++out.ticks;
        for (const std::string& call : player.calls) {
            if (call.rfind("Open /tones/", 0) == 0) {
                out.fired[std::stoul(call.substr(12))].push_back(clock.now());
            }
        }
        for (const std::vector<MissedChime>& told : view.missed) {
            for (const MissedChime& m : told) {
                out.told.insert(std::stoul(m.title.bytes()));
            }
        }
        view.missed.clear();
        player.overFlag = true;
        view.visible = shown;
        clock.at.tv_sec += shown ? 1 : tick.secondsToNextTick();
    }
    return out;
}

class NightTest : public ::testing::TestWithParam<Night> {};

TEST_P(NightTest, EveryEntryFiresInItsWindowOrIsCaughtUp) {
    const ScopedTz berlin(Berlin);
    const Night& n = GetParam();
    const Outcome eachSecond = runNight(n, true);
    const Outcome sleeping = runNight(n, false);

    for (std::size_t i = 0; i < n.entries.size(); ++i) {
        const LocalTime& e = n.entries[i];
        const TDateTime due =
            dateOf(localDateTime(n.from)) + ((e.hour * 60 + e.minute) * 60 + e.second) / SecsPerDay;
        for (const Outcome* o : {&eachSecond, &sleeping}) {
            const char* how = o == &eachSecond ? "each second" : "sleeping";
            const auto f = o->fired.find(i);
            const int firings = f == o->fired.end() ? 0 : static_cast<int>(f->second.size());
            const bool told = o->told.count(i) > 0;
            EXPECT_EQ(firings + (told ? 1 : 0), 1) << "entry " << i << ", " << how;
            if (firings == 1 && !n.skipped.count(i)) {
                EXPECT_LT(std::fabs(f->second[0] - due) * SecsPerDay, FiringToleranceSeconds + 1)
                    << "entry " << i << " fired at " << formatTime(f->second[0]) << ", " << how;
            }
            if (!n.skipped.count(i)) {
                EXPECT_FALSE(told) << "entry " << i << ", " << how;
            }
        }
    }
    EXPECT_EQ(sleeping, eachSecond);
    // The sleeping program sleeps most of the night.
    EXPECT_LT(sleeping.ticks * 4, eachSecond.ticks);
}

INSTANTIATE_TEST_SUITE_P(Changes, NightTest,
                         ::testing::Values(
                             // 01:59:59 CET is followed by 03:00:00 CEST.
                             Night{"spring forward",
                                   utc(2026, 3, 29, 0, 40, 0),
                                   utc(2026, 3, 29, 1, 30, 0),
                                   {{1, 59, 57},
                                    {2, 0, 3},
                                    {2, 30, 0},
                                    {2, 56, 0},
                                    {2, 59, 58},
                                    {3, 0, 5},
                                    {3, 0, 30},
                                    {3, 1, 10},
                                    {3, 7, 0},
                                    {3, 14, 0}},
                                   {2, 3}},
                             // 02:59:59 CEST is followed by 02:00:00 CET.
                             Night{"fall back",
                                   utc(2026, 10, 24, 23, 40, 0),
                                   utc(2026, 10, 25, 2, 30, 0),
                                   {{2, 0, 3},
                                    {2, 30, 0},
                                    {2, 59, 58},
                                    {3, 0, 0},
                                    {3, 0, 5},
                                    {3, 0, 30},
                                    {3, 1, 10},
                                    {3, 7, 0},
                                    {3, 14, 0}},
                                   {}}),
                         [](const ::testing::TestParamInfo<Night>& p) {
                             std::string name = p.param.what;
                             std::erase(name, ' ');
                             return name;
                         });

} // namespace
