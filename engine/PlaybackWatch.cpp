/*
 * Judges at each look whether a sound plays, from the player's word or from the position against
 * the last reading in lastpos_, then passes the result to the view and the status panel.
 */
#include "engine/PlaybackWatch.h"

bool PlaybackWatch::check() {
    const std::int32_t position = player_.Position();
    bool playing = false;
    if (player_.over()) {
        playing = false;
    } else if (state_ == State::Starting || player_.tellsItsEnd()) {
        playing = true;
        if (position != startedAt_) {
            state_ = State::Playing;
        }
    } else {
        playing = position != lastpos_;
    }
    if (playing) {
        lastpos_ = player_.Position();
        if (state_ == State::Idle) {
            state_ = State::Playing;
        }
    }
    // Worked out before the state falls back to Idle, so an end is reported once: the next silent
    // look returns false.
    const bool ended = !playing && state_ != State::Idle;
    if (!playing) {
        state_ = State::Idle;
    }
    show(playing);
    return ended;
}

void PlaybackWatch::started() {
    state_ = State::Starting;
    startedAt_ = player_.Position();
}

void PlaybackWatch::show(bool playing) {
    if (shown_ != playing) {
        shown_ = playing;
        view_.setStopEnabled(playing);
    }
    if (!playing) {
        status_.soundIdle();
    }
}
