#pragma once

#include "engine/EntryFlags.h"

#include <optional>
#include <vector>

// The announced flags of the day the table was last moved away from, kept
// in step with the table's entries, so that a clock set back to that day
// finds each entry as it left it: one that fired that day does not fire
// again.
class DayMemory {
public:
    explicit DayMemory(ItemTable& itms) : itms_(itms), flags_(itms) {}

    // The flags the entries had on `day`; none if that is not the day kept.
    std::vector<bool> flagsOf(TDateTime day) const;
    // Keeps the flags the entries have now as those of `day`.
    void keep(TDateTime day);

private:
    const ItemTable& itms_;
    std::optional<TDateTime> day_;
    EntryFlags flags_;
};
