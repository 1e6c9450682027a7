#pragma once

#include "core/Clock.h"

// A clock that stands still until it is set or advanced.
class SettableClock final : public Clock {
public:
    explicit SettableClock(TDateTime start = 0) : now_(start) {}
    TDateTime now() const override { return now_; }
    void set(TDateTime t) { now_ = t; }
    void advanceSeconds(double s) { now_ += s / SecsPerDay; }

private:
    TDateTime now_;
};
