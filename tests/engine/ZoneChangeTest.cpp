// A change of the time zone under a hidden program acts on its table as the
// clock set by as much: forward, the entries it jumps over are caught up and
// one due soon after fires in its window; back, nothing announced that day
// fires again, and what is still to come fires at its time; over midnight,
// the table follows the new local date and comes back with the old one.
#include "tests/engine/TickFixture.h"
#include "tests/support/ScopedTz.h"
#include "tests/support/UtcInstant.h"
#include "tests/support/ZoneClock.h"

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* London = "GMT0BST,M3.5.0/1,M10.5.0";
constexpr const char* Berlin = "CET-1CEST,M3.5.0,M10.5.0/3";

// A hidden program's tick on the zone's clock, woken at each change of zone
// as the program's watch wakes it.
class ZonedTick {
public:
    ZonedTick(const char* zone, timespec at) : zone_(std::in_place, zone) {
        clock_.at = at;
        dateTo(itms_, dateOf(clock_.now()));
    }

    std::size_t add(const char* title, TDateTime time) {
        return itms_.append(u(title), time, u("/tones/a.wav"));
    }
    TDateTime now() const { return clock_.now(); }
    TDateTime day() const { return itms_.day(); }
    const ItemTable& itms() const { return itms_; }

    // The zone becomes `zone` now, and the tick runs at once.
    void changeZone(const char* zone) {
        zone_.reset();
        zone_.emplace(zone);
        run();
    }
    // Ticks as the tick plans until `until`, and stands there.
    void sleepUntil(timespec until) {
        for (;;) {
            const time_t next = clock_.at.tv_sec + tick_.secondsToNextTick();
            if (next > until.tv_sec) {
                clock_.at = until;
                return;
            }
            clock_.at.tv_sec = next;
            run();
        }
    }

    // The titles fired, each with the local time it fired at, and the
    // titles told as missed.
    std::vector<std::pair<std::string, std::string>> fired;
    std::vector<std::string> told;

private:
    void run() {
        player_.calls.clear();
        tick_.run();
        if (!player_.calls.empty()) {
            fired.emplace_back(view_.caption.bytes(), formatTime(now()));
        }
        for (const std::vector<MissedChime>& list : view_.missed) {
            for (const MissedChime& m : list) {
                told.push_back(m.title.bytes());
            }
        }
        view_.missed.clear();
        player_.overFlag = true;
        view_.visible = false;
    }

    std::optional<ScopedTz> zone_;
    ZoneClock clock_;
    ItemTable itms_;
    std::int32_t lastpos_ = 0;
    FakeMediaPlayer player_;
    FakeChimeView view_;
    StatusPanel status_{view_};
    FakeChimeRecord record_;
    ChimeTick tick_{itms_, lastpos_, player_, clock_, view_, status_, view_, record_};
};

using Fired = std::vector<std::pair<std::string, std::string>>;
using Told = std::vector<std::string>;

TEST(ZoneChangeTest, ActsAsTheClockSetByAsMuch) {
    ZonedTick t(London, utc(2026, 12, 15, 13, 0, 0));
    const TDateTime day = t.day();
    const auto at = [&](int h, int m, int s = 0) {
        return day + ((h * 60 + m) * 60 + s) / 86400.0;
    };
    t.add("jumped", at(13, 40));
    t.add("jumped late", at(14, 27));
    t.add("soon after", at(14, 30, 20));
    t.add("later", at(15, 0));
    t.sleepUntil(utc(2026, 12, 15, 13, 30, 0));
    EXPECT_TRUE(t.fired.empty());

    t.changeZone(Berlin);
    EXPECT_EQ(formatTime(t.now()), "14:30:00");
    t.sleepUntil(utc(2026, 12, 15, 13, 35, 0));
    EXPECT_EQ(t.told, Told{"jumped"});
    EXPECT_EQ(t.fired, (Fired{{"jumped late", "14:30:00"}, {"soon after", "14:30:15"}}));

    t.changeZone(London);
    EXPECT_EQ(formatTime(t.now()), "13:35:00");
    t.sleepUntil(utc(2026, 12, 15, 15, 1, 0));
    EXPECT_EQ(t.told, Told{"jumped"});
    EXPECT_EQ(
        t.fired,
        (Fired{{"jumped late", "14:30:00"}, {"soon after", "14:30:15"}, {"later", "14:59:55"}}));
    EXPECT_EQ(t.day(), day);
}

TEST(ZoneChangeTest, OverMidnightTheTableFollowsTheLocalDate) {
    ZonedTick t(London, utc(2026, 12, 15, 23, 20, 0));
    const TDateTime day = t.day();
    t.add("tonight", day + (23 * 60 + 21) / 1440.0);
    t.add("late tonight", day + (23 * 60 + 50) / 1440.0);
    t.sleepUntil(utc(2026, 12, 15, 23, 30, 0));
    ASSERT_EQ(t.fired, (Fired{{"tonight", "23:20:55"}}));

    t.changeZone(Berlin);
    EXPECT_EQ(t.day(), day + 1);
    EXPECT_NEAR(t.itms()[1].time, day + 1 + (23 * 60 + 50) / 1440.0, 1e-9);
    EXPECT_FALSE(t.itms()[0].done) << "pending again on the new day";

    t.changeZone(London);
    EXPECT_EQ(t.day(), day);
    EXPECT_NEAR(t.itms()[1].time, day + (23 * 60 + 50) / 1440.0, 1e-9);
    EXPECT_TRUE(t.itms()[0].done) << "announced as it was on the day it fired";
    t.sleepUntil(utc(2026, 12, 15, 23, 55, 0));
    EXPECT_EQ(t.fired, (Fired{{"tonight", "23:20:55"}, {"late tonight", "23:49:55"}}));
}

} // namespace
