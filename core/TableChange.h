#pragma once

#include <cstddef>

// One change of the schedule table, as its observers hear of it: which
// operation, and the entries it touched.
struct TableChange {
    enum class Kind {
        Appended, // entry `first`, added at the end
        Replaced, // entry `first`: title, time and ring
        Removed,  // entry `first`; the entries behind it move up one place
        Marked,   // entry `first`: its announced flag set or cleared by hand
        Fired,    // entry `first`: announced by the tick
        Redated,  // every entry: moved to another day, its flag given anew
        Loaded,   // entries `first` to `first + count - 1`, read from the file
    };
    Kind kind;
    std::size_t first = 0;
    std::size_t count = 1;
};
