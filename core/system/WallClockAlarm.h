#pragma once

#include "core/system/FileDescriptor.h"

// An alarm at a moment of the system's real-time clock, for an event loop to
// watch: its descriptor turns readable once the clock reaches the moment,
// however it gets there. A machine that resumes from suspend after the
// moment finds it gone off, since the real-time clock runs on through a
// suspend, and a clock set forward past it sets it off at once; the
// toolkit's timers, which count only the time the machine runs, see
// neither.
class WallClockAlarm {
public:
    WallClockAlarm();
    WallClockAlarm(const WallClockAlarm&) = delete;
    WallClockAlarm& operator=(const WallClockAlarm&) = delete;

    // The descriptor to watch; -1 where the system has no such timer.
    int fd() const { return fd_.get(); }
    // Sets the alarm `seconds` from now, in place of any set before.
    void arm(double seconds);
    // Takes the alarm that went off; it is spent until it is armed again.
    void take();

private:
    FileDescriptor fd_;
};
