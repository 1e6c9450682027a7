#pragma once

#include "core/DateTime.h"

#include <cstddef>

// One change of the schedule table, as its observers hear of it: which
// operation, the entries it touched, and the day the table is dated to once
// it is made.
struct TableChange {
    enum class Kind {
        Appended, // entry `first`, added at the end
        Replaced, // entry `first`: title, time and ring
        Removed,  // entry `first`; the entries behind it move up one place
        Marked,   // entry `first`: its announced flag set or cleared by hand
        Fired,    // entry `first`: announced by the tick
        Redated,  // every entry: moved to `day`, its flag given anew
        Loaded,   // entries `first` to `first + count - 1`, read from the file for `day`
    };
    Kind kind;
    std::size_t first = 0;
    std::size_t count = 1;
    // The table's day after the change: a new one only for Redated and Loaded.
    TDateTime day = 0;
};
