#include "engine/PlaybackWatch.h"

namespace {

const AnsiString idleCaption("Velmora");
const AnsiString announcing = ansi::fromUtf8("状态:正在报时");

} // namespace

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
