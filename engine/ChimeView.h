#pragma once

#include "core/AnsiText.h"
#include "core/RowImage.h"

#include <cstddef>
#include <string>

// What the chime tick touches on the main window.
class ChimeView {
public:
    virtual ~ChimeView() = default;

    virtual void setClockText(const std::string& text) = 0; // status panel 0
    virtual AnsiString statusText() const = 0;              // status panel 1
    virtual void setStatusText(const AnsiString& text) = 0;
    virtual void setCaption(const AnsiString& caption) = 0;
    virtual void setStopEnabled(bool enabled) = 0; // the tray's "停止音乐"
    virtual void setRowImage(std::size_t row, RowImage image) = 0;
    // Every entry has moved to the day of `now` and is pending again: each
    // row takes its picture anew and the editor's time moves to that day.
    virtual void tableRedated(TDateTime now) = 0;
    virtual void showWindow() = 0;
    // Gives the memory the program has freed back to the system.
    virtual void releaseMemory() = 0;
    // Lets waiting events run in the middle of the tick.
    virtual void processPendingEvents() = 0;
};
