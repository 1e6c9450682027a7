#include "core/ItemTable.h"

std::size_t ItemTable::append() {
    ++changes_;
    items_.push_back(TItm{});
    return items_.size() - 1;
}

void ItemTable::replace(std::size_t i, std::string_view title, TDateTime time,
                        std::string_view ring) {
    ++changes_;
    TItm& it = items_[i];
    it.title.assign(title);
    it.time = time;
    it.ring.assign(ring);
}

void ItemTable::remove(std::size_t i) {
    ++changes_;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}
