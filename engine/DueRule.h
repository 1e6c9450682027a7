#pragma once

#include "core/TItm.h"

#include <cmath>

// Seconds either side of its time within which a pending entry fires.
inline constexpr int FiringToleranceSeconds = 5;

// An entry is due while it is pending and less than six seconds lie between
// now and its time, on either side: the distance cut to whole seconds is at
// most five. Written as a comparison of the distance itself, which is the same
// test and stays defined for times that are not finite or far away.
inline bool isDue(const TItm& it, TDateTime now) {
    const double seconds = std::fabs(now - it.time) * SecsPerDay;
    return !it.done && seconds < FiringToleranceSeconds + 1;
}
