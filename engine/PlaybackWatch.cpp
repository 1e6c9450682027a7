#include "engine/PlaybackWatch.h"

namespace {

const AnsiString idleCaption("Velmora");
const AnsiString announcing = ansi::fromUtf8("状态:正在报时");

} // namespace

bool PlaybackWatch::check() {
    // Asked before the reading, which asks anew.
    const bool told = player_.positionTold();
    const std::int32_t position = player_.Position();
    bool playing = false;
    if (player_.over()) {
        playing = false;
    } else if (state_ == State::Starting) {
        playing = true;
        if (position != startedAt_) {
            state_ = State::Playing;
        }
    } else {
        // A position not told yet is no reading: a player that does not
        // tell at all is over once its own bound is up.
        playing = position != lastpos_ || (state_ == State::Playing && !told);
    }
    if (playing) {
        lastpos_ = player_.Position();
        if (state_ == State::Idle) {
            state_ = State::Playing;
        }
    }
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
    shown_.reset();
}

void PlaybackWatch::show(bool playing) {
    if (shown_ == playing) {
        return;
    }
    shown_ = playing;
    view_.setStopEnabled(playing);
    if (playing) {
        return;
    }
    view_.setCaption(idleCaption);
    if (view_.statusText().find(announcing) != AnsiString::npos) {
        view_.setStatusText({});
    }
}
