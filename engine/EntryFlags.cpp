/*
 * Observes the table so that an entry's index finds its flag after entries come and go.
 */
#include "engine/EntryFlags.h"

#include <algorithm>

EntryFlags::EntryFlags(ItemTable& itms) : itms_(itms), flags_(itms.size(), false) {
    itms_.addObserver(*this);
}

EntryFlags::~EntryFlags() {
    itms_.removeObserver(*this);
}

void EntryFlags::clear() {
    if (any_) {
        std::fill(flags_.begin(), flags_.end(), false);
        any_ = false;
    }
}

void EntryFlags::tableChanged(const TableChange& change) {
    switch (change.kind) {
    case TableChange::Kind::Appended:
    case TableChange::Kind::Loaded:
        flags_.resize(itms_.size(), false);
        break;
    case TableChange::Kind::Removed:
        // Later flags move down with their entries. any_ stays as it was, so it may be true with
        // no flag left set.
        flags_.erase(flags_.begin() + static_cast<std::ptrdiff_t>(change.first));
        break;
    default:
        break;
    }
}
