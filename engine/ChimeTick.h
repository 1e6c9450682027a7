#pragma once

#include "core/Clock.h"
#include "core/ItemTable.h"
#include "engine/ChimeView.h"
#include "engine/MediaPlayer.h"

#include <cstdint>
#include <optional>

// The once-a-second work: show the clock, re-date the table when the local
// date has changed, give memory back, watch whether a ring tone still plays,
// and fire the first entry that falls due.
class ChimeTick {
public:
    ChimeTick(ItemTable& itms, std::int32_t& lastpos, MediaPlayer& player, const Clock& clock,
              ChimeView& view)
        : itms_(itms), lastpos_(lastpos), player_(player), clock_(clock), view_(view) {}

    void run();

    // The day the table's times are dated to: the day of the load, moved on
    // by the tick whenever the local date changes.
    TDateTime day() const { return day_; }
    void setDay(TDateTime day) { day_ = day; }

private:
    // A program left running past midnight, or over a suspend, a change of
    // the clock or of the time zone, sees the table just as a start on the
    // new day would: every entry moved by the days between, none announced.
    void rollOver(TDateTime now);
    void watchPlayback();
    // Fires the first pending entry in list order that is due; a scan that
    // finds every pending entry far from its time keeps the quiet span.
    void scan(TDateTime scanStart);
    void fire(std::size_t i);

    ItemTable& itms_;
    std::int32_t& lastpos_;
    MediaPlayer& player_;
    const Clock& clock_;
    ChimeView& view_;
    TDateTime day_ = 0;
    // What the last scan that fired nothing and found nothing near learnt:
    // while the table's count of changes stands still and the clock reads
    // between `from` and `until`, every pending entry lies more than a second
    // beyond the scan's margin from its time, and a scan would find nothing
    // to test.
    struct QuietSpan {
        std::uint64_t changes;
        TDateTime from;
        TDateTime until;
    };
    std::optional<QuietSpan> quiet_;
};
