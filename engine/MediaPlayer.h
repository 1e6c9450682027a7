#pragma once

#include "core/AnsiText.h"
#include "engine/EMCIDeviceError.h"

#include <cstdint>

// The ring-tone player as the program uses it: name a file, open it, play
// it, watch its position, close it. Nothing here waits: an Open is answered
// later, from the event loop, and a position is the latest one heard.
class MediaPlayer {
public:
    // Hears how each Open ends.
    class Listener {
    public:
        // The file is ready to play, positioned at its start.
        virtual void opened() = 0;
        // It will not play; the error's message tells the user why.
        virtual void openFailed(const EMCIDeviceError& error) = 0;
        virtual ~Listener() = default;
    };

    virtual ~MediaPlayer() = default;

    void setListener(Listener* listener) { listener_ = listener; }

    // The sound file's path as stored in an entry (ANSI bytes), used by the next Open.
    AnsiString FileName;

    // Closes an open device first, then starts opening FileName and returns.
    // The listener hears once how it ends, unless a Close or another Open
    // comes first; then it hears nothing of it.
    virtual void Open() = 0;
    // Starts playback from the current position and returns at once. Never
    // rewinds; a failure is not reported.
    virtual void Play() = 0;
    // Stops the sound at once and frees the device, or gives up an Open
    // under way; does nothing without either.
    virtual void Close() noexcept = 0;
    // The open sound's position in milliseconds, as last heard: it moves
    // while a sound plays and stays at the end once it has ended. Reading it
    // asks for a newer one.
    virtual std::int32_t Position() = 0;
    // Whether the player says by itself when a sound is over: it tells the
    // end of the sound, and gives up one whose position has stood still for
    // long. Then over() alone says that nothing plays, and a position that
    // stands still for a moment, as a sound that starts or a busy machine
    // may hold it, says nothing. A player that does not tell leaves the end
    // to be read from two equal positions.
    virtual bool tellsItsEnd() const { return false; }
    // Whether nothing opens or plays: the sound opened last has ended, it
    // could not play, its player went or it was closed, or there has been no
    // Open. False from an Open until one of those.
    virtual bool over() const = 0;

protected:
    Listener* listener() const { return listener_; }

private:
    Listener* listener_ = nullptr;
};
