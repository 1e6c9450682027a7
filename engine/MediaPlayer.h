#pragma once

#include "core/AnsiText.h"

#include <cstdint>

// The ring-tone player as the program uses it: name a file, open it, play it,
// watch its position, close it.
class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;

    // The sound file's path as stored in an entry (ANSI bytes), used by the next Open.
    AnsiString FileName;

    // Closes an open device first, then opens FileName and waits until it is
    // ready to play, positioned at its start. Raises EMCIDeviceError on failure,
    // leaving no device open.
    virtual void Open() = 0;
    // Starts playback from the current position and returns at once. Never
    // rewinds; a failure is not reported.
    virtual void Play() = 0;
    // Stops the sound at once and frees the device; does nothing without one.
    virtual void Close() noexcept = 0;
    // The open device's position in milliseconds. It moves while a sound plays
    // and stays at the end once it has ended.
    virtual std::int32_t Position() = 0;
};
