#pragma once

#include "core/DateTime.h"

// The two pictures a list row can show.
enum RowImage : int {
    ImagePast = 0,    // announced, or its time has come
    ImagePending = 1, // still ahead
};

// The picture a row gets when it is added or its entry is modified: an entry
// whose time is now or earlier counts as past.
inline RowImage rowImage(TDateTime time, TDateTime now) {
    return now >= time ? ImagePast : ImagePending;
}
