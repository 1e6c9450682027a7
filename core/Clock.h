#pragma once

#include "core/DateTime.h"

// Where the program reads the current local date-time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TDateTime now() const = 0;
    // Seconds of real time from now until the local clock first reads
    // `local` or later; zero when it already does. An hour that a change of
    // daylight-saving time skips or repeats counts as the time it takes.
    virtual double secondsUntil(TDateTime local) const = 0;
};
