#pragma once

#include "core/AnsiText.h"
#include "core/DateTime.h"
#include "engine/MissedChime.h"

#include <vector>

// What the chime tick shows on the window and the desktop.
class ChimeView {
public:
    virtual ~ChimeView() = default;

    // Status panel 0: the time of day, while the window is there to show it.
    virtual void showTime(TDateTime now) = 0;
    // Status panel 1 and the caption, which only the StatusPanel writes.
    virtual void setStatusText(const AnsiString& text) = 0;
    virtual void setCaption(const AnsiString& caption) = 0;
    virtual void setStopEnabled(bool enabled) = 0; // the tray's "停止音乐"
    virtual void showWindow() = 0;
    virtual bool windowShown() const = 0;
    // The table is dated to a new day: the editor's time moves to it.
    virtual void dayChanged(TDateTime day) = 0;

    // An entry's sound has started, and has ended or been stopped.
    virtual void chimeStarted(const AnsiString& title) = 0;
    virtual void chimeEnded() = 0;
    // Entries whose time went by while the tick could not sound them, and
    // that it marked announced without a sound, earliest first.
    virtual void chimesMissed(const std::vector<MissedChime>& missed) = 0;
    // A firing's sound could not play: why, as the player said (ANSI text).
    virtual void firingFailed(const AnsiString& message) = 0;
};
