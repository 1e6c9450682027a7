#pragma once

#include "core/Clock.h"

#include <algorithm>

// A clock that stands still until it is set or advanced.
class SettableClock final : public Clock {
public:
    explicit SettableClock(TDateTime start = 0) : now_(start) {}
    TDateTime now() const override { return now_; }
    // Its local time runs with real time: it knows no daylight saving.
    double secondsUntil(TDateTime local) const override {
        return std::max(0.0, (local - now_) * SecsPerDay);
    }
    void set(TDateTime t) { now_ = t; }
    void advanceSeconds(double s) { now_ += s / SecsPerDay; }

private:
    TDateTime now_;
};
