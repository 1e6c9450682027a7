#pragma once

#include "core/DateTime.h"

#include <cmath>

// Seconds either side of its time within which a pending entry fires.
inline constexpr int FiringToleranceSeconds = 5;

// An entry at `time`, announced or not as `done` says, is due while it is
// pending and less than six seconds lie between now and its time, on either
// side: the distance cut to whole seconds is at most five. Written as a
// comparison of the distance itself, which is the same test and stays
// defined for times that are not finite or far away.
inline bool isDue(TDateTime time, bool done, TDateTime now) {
    const double seconds = std::fabs(now - time) * SecsPerDay;
    return !done && seconds < FiringToleranceSeconds + 1;
}
