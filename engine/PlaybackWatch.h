#pragma once

#include "engine/ChimeView.h"
#include "engine/MediaPlayer.h"
#include "engine/StatusPanel.h"

#include <cstdint>
#include <optional>

// Whether a ring tone still plays, told once a tick from the player's
// position: while it moves from tick to tick the sound plays and "停止音乐"
// is enabled; two equal readings mean it is over, and the status panel
// hears that nothing plays, which takes its announcement down. A sound that a firing has
// just started counts as playing until its position has moved once or the
// player says it is over, so that a slow start is not taken for its end.
// For a player that tells the end itself, only its word ends the sound: a
// position that stands still for a while under load is no end.
// "停止音乐" is changed only when the state changes; each look that finds
// nothing playing is told to the status panel.
class PlaybackWatch {
public:
    PlaybackWatch(std::int32_t& lastpos, MediaPlayer& player, ChimeView& view, StatusPanel& status)
        : lastpos_(lastpos), player_(player), view_(view), status_(status) {}

    // One look at the player, at a tick. True when a sound that played is
    // found over at this look.
    bool check();
    // A firing has started a sound.
    void started();
    bool playing() const { return state_ != State::Idle; }

private:
    enum class State { Idle, Starting, Playing };

    void show(bool playing);

    std::int32_t& lastpos_;
    MediaPlayer& player_;
    ChimeView& view_;
    StatusPanel& status_;
    State state_ = State::Idle;
    std::int32_t startedAt_ = 0;
    // Whether "停止音乐" is enabled; none before the first look.
    std::optional<bool> shown_;
};
