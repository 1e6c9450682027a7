#pragma once

#include "core/Clock.h"

// A clock that moves on by a whole day each time it is read, so that a test
// sees how many readings a routine takes.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(TDateTime start) : next_(start) {}
    TDateTime now() const override {
        ++readings_;
        return next_++;
    }
    int readings() const { return readings_; }

private:
    mutable TDateTime next_;
    mutable int readings_ = 0;
};
