#pragma once

#include "engine/ChimeTick.h"
#include "tests/support/AnsiBytes.h"
#include "tests/support/FakeChimeRecord.h"
#include "tests/support/FakeChimeView.h"
#include "tests/support/FakeMediaPlayer.h"
#include "tests/support/SettableClock.h"

#include <gtest/gtest.h>

inline const TDateTime noon = dayNumber(2026, 12, 15) + 0.5;
inline const double second = 1.0 / SecsPerDay;

inline AnsiString u(const char* utf8) {
    return ansi::fromUtf8(utf8);
}

// Dates `itms` to `day`, as a load of an empty schedule on that day does.
inline void dateTo(ItemTable& itms, TDateTime day) {
    itms.load(day, [](TItmArray&, TDateTime) {});
}

// A tick over a table of its own, on a clock the test sets, with a player,
// a window and a record that keep what they are asked and told, and the
// window's status panel.
class TickFixture : public ::testing::Test {
protected:
    TickFixture() { dateTo(itms, dateOf(noon)); }

    std::size_t add(const char* title, TDateTime time, const char* ring = "/tones/a.wav") {
        return itms.append(u(title), time, u(ring));
    }
    // Runs a tick at `at`.
    void runAt(TDateTime at) {
        clock.set(at);
        tick.run();
    }

    ItemTable itms;
    std::int32_t lastpos = 0;
    FakeMediaPlayer player;
    SettableClock clock{noon};
    FakeChimeView view;
    StatusPanel status{view};
    FakeChimeRecord record;
    ChimeTick tick{itms, lastpos, player, clock, view, status, view, record};
};
