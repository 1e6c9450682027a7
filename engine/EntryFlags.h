#pragma once

#include "core/ItemTable.h"

#include <vector>

// One flag for each entry of the table, kept in step with it as entries are
// added and removed; a new entry's flag is clear.
class EntryFlags : private ItemTable::Observer {
public:
    explicit EntryFlags(ItemTable& itms);
    ~EntryFlags() override;
    EntryFlags(const EntryFlags&) = delete;
    EntryFlags& operator=(const EntryFlags&) = delete;

    bool operator[](std::size_t i) const { return flags_[i]; }
    void set(std::size_t i) {
        flags_[i] = true;
        any_ = true;
    }
    // Every flag clear.
    void clear();
    bool any() const { return any_; }
    const std::vector<bool>& values() const { return flags_; }

private:
    void tableChanged(const TableChange& change) override;

    ItemTable& itms_;
    std::vector<bool> flags_;
    bool any_ = false;
};
