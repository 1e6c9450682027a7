#include "engine/DayMemory.h"

std::vector<bool> DayMemory::flagsOf(TDateTime day) const {
    return day_ == day ? flags_.values() : std::vector<bool>{};
}

void DayMemory::keep(TDateTime day) {
    day_ = day;
    flags_.clear();
    for (std::size_t i = 0; i < itms_.size(); ++i) {
        if (itms_[i].done) {
            flags_.set(i);
        }
    }
}
