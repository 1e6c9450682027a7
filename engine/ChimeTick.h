#pragma once

#include "ChimeView.h"
#include "Clock.h"
#include "ItemTable.h"
#include "MediaPlayer.h"

#include <cstdint>

// The once-a-second work: show the clock, give memory back, watch whether a
// ring tone still plays, and fire the first entry that falls due.
class ChimeTick {
public:
    ChimeTick(ItemTable& itms, std::int32_t& lastpos, MediaPlayer& player, const Clock& clock,
              ChimeView& view)
        : itms_(itms), lastpos_(lastpos), player_(player), clock_(clock), view_(view) {}

    void run();

private:
    void watchPlayback();
    void fire(std::size_t i);

    ItemTable& itms_;
    std::int32_t& lastpos_;
    MediaPlayer& player_;
    const Clock& clock_;
    ChimeView& view_;
};
