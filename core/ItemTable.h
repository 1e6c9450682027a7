#pragma once

#include "core/TItmArray.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The schedule: chime entries in list order. Position is an entry's only
// identity, so row i of the list always stands for entry i.
class ItemTable {
public:
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // An entry to change. The change is to be made at once: changes() counts
    // this access, not the writes through the reference.
    TItm& operator[](std::size_t i) {
        ++changes_;
        return items_[i];
    }
    const TItm& operator[](std::size_t i) const { return items_[i]; }

    // Adds an entry with every byte zero at the end and returns its index.
    std::size_t append();
    // Overwrites title, time and ring of entry i; done and its place stay.
    void replace(std::size_t i, std::string_view title, TDateTime time, std::string_view ring);
    // Removes entry i; the entries behind it move up one place.
    void remove(std::size_t i);
    void mark(std::size_t i, bool done) {
        ++changes_;
        items_[i].done = done;
    }

    // The entries as one array, for the schedule file; the non-const one
    // counts as a change.
    TItmArray& entries() {
        ++changes_;
        return items_;
    }
    const TItmArray& entries() const { return items_; }

    // A count that moves on with every call that may change the table:
    // append, replace, remove, mark, and every non-const access to an entry
    // or to the array. While it stands still the table is as it was.
    std::uint64_t changes() const { return changes_; }

private:
    TItmArray items_;
    std::uint64_t changes_ = 0;
};
