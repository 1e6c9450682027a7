#pragma once

#include "engine/EntryFlags.h"

#include <optional>
#include <vector>

// The announced flags of the day the table was last moved away from, kept
// in step with the table's entries, so that a clock set back to that day
// finds each entry as it left it: one that fired that day does not fire
// again. The memory follows the table: each re-dating keeps the flags of
// the day it leaves.
class DayMemory : private ItemTable::Observer {
public:
    explicit DayMemory(ItemTable& itms);
    ~DayMemory() override;
    DayMemory(const DayMemory&) = delete;
    DayMemory& operator=(const DayMemory&) = delete;

    // The flags the entries had on `day`; none if that is not the day kept.
    std::vector<bool> flagsOf(TDateTime day) const;

private:
    void tableChanging(const TableChange& change) override;
    void tableChanged(const TableChange&) override {}

    ItemTable& itms_;
    std::optional<TDateTime> day_;
    EntryFlags flags_;
};
