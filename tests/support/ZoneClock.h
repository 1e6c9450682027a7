#pragma once

#include "core/Clock.h"

#include <ctime>

// The local clock of the process's time zone, read at an instant of the
// system clock that the test sets.
class ZoneClock final : public Clock {
public:
    TDateTime now() const override { return localDateTime(at); }
    double secondsUntil(TDateTime local) const override {
        const double instant =
            static_cast<double>(at.tv_sec) + static_cast<double>(at.tv_nsec) / 1e9;
        return nextInstantAt(local, instant) - instant;
    }
    timespec at{};
};
