#include "core/ItemTable.h"

#include <algorithm>

void ItemTable::removeObserver(Observer& observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer),
                     observers_.end());
}

void ItemTable::changing(const TableChange& change) {
    ++changes_;
    for (Observer* o : observers_) {
        o->tableChanging(change);
    }
}

void ItemTable::changed(const TableChange& change) {
    for (Observer* o : observers_) {
        o->tableChanged(change);
    }
}

std::size_t ItemTable::append(const AnsiString& title, TDateTime time, const AnsiString& ring) {
    const TableChange change{TableChange::Kind::Appended, items_.size(), 1, day_};
    changing(change);
    TItm& it = items_.emplace_back(TItm{});
    it.title.assign(title.view());
    it.time = time;
    it.ring.assign(ring.view());
    changed(change);
    return change.first;
}

void ItemTable::replace(std::size_t i, const AnsiString& title, TDateTime time,
                        const AnsiString& ring) {
    const TableChange change{TableChange::Kind::Replaced, i, 1, day_};
    changing(change);
    TItm& it = items_[i];
    it.title.assign(title.view());
    it.time = time;
    it.ring.assign(ring.view());
    changed(change);
}

void ItemTable::remove(std::size_t i) {
    const TableChange change{TableChange::Kind::Removed, i, 1, day_};
    changing(change);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    changed(change);
}

void ItemTable::mark(std::size_t i, bool done) {
    const TableChange change{TableChange::Kind::Marked, i, 1, day_};
    changing(change);
    items_[i].done = done;
    changed(change);
}

void ItemTable::fire(std::size_t i) {
    const TableChange change{TableChange::Kind::Fired, i, 1, day_};
    changing(change);
    items_[i].done = true;
    changed(change);
}

void ItemTable::moveToDay(TDateTime day, const std::vector<bool>& done) {
    const TableChange change{TableChange::Kind::Redated, 0, items_.size(), day};
    changing(change);
    const TDateTime days = day - day_;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        items_[i].time += days;
        items_[i].done = i < done.size() && done[i];
    }
    day_ = day;
    changed(change);
}
