/*
 * Copies the entries' announced flags as a re-dating begins and hands them back by day.
 */
#include "engine/DayMemory.h"

DayMemory::DayMemory(ItemTable& itms) : itms_(itms), flags_(itms) {
    itms_.addObserver(*this);
}

DayMemory::~DayMemory() {
    itms_.removeObserver(*this);
}

std::vector<bool> DayMemory::flagsOf(TDateTime day) const {
    return day_ == day ? flags_.values() : std::vector<bool>{};
}

void DayMemory::tableChanging(const TableChange& change) {
    if (change.kind != TableChange::Kind::Redated) {
        return;
    }
    // Must run before the table moves, while it still holds the old day; this overwrites the day
    // kept before.
    day_ = itms_.day();
    flags_.clear();
    for (std::size_t i = 0; i < itms_.size(); ++i) {
        if (itms_.done(i)) {
            flags_.set(i);
        }
    }
}
