#pragma once

#include "core/Clock.h"

#include <cstdint>
#include <ctime>

// The system's real-time clock in local time. The date and the time of day
// come from one reading, so a reading at midnight never mixes two days.
// Readings within one second reuse that second's conversion to local time,
// so that many readings in a row cost little, until the zone is read again.
class SystemClock final : public Clock {
public:
    TDateTime now() const override;
    double secondsUntil(TDateTime local) const override;

private:
    mutable time_t second_ = -1;
    mutable std::uint64_t zone_ = 0;
    mutable TDateTime secondStart_ = 0;
};
