#pragma once

#include "core/system/FileDescriptor.h"

// An alarm on the system's real-time clock, for an event loop to watch: its
// descriptor turns readable when the alarm goes off, and also at once when
// the clock is set (by hand, a time server, a change of the time). A
// machine that resumes from suspend after the alarm's moment finds it gone
// off, since the real-time clock runs on through a suspend.
class WallClockAlarm {
public:
    WallClockAlarm();
    WallClockAlarm(const WallClockAlarm&) = delete;
    WallClockAlarm& operator=(const WallClockAlarm&) = delete;

    // The descriptor to watch; -1 where the system has no such timer.
    int fd() const { return fd_.get(); }
    // Sets the alarm `seconds` from now, in place of any set before.
    void arm(double seconds);
    // Takes what made the descriptor readable: true when the clock was set,
    // false when the alarm went off or nothing happened. Either way the
    // alarm is spent until it is armed again.
    bool take();

private:
    FileDescriptor fd_;
};
