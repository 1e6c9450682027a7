/*
 * Carries out the changes to the schedule and tells the observers of each. Every operation
 * describes its change first, passes it to changing, alters the array, then passes the same
 * description to changed. Keeping that order lets observers compare the table before and after.
 */
#include "core/ItemTable.h"

#include <algorithm>

void ItemTable::removeObserver(Observer& observer) {
    // Observers are matched by address. This must not run while observers are being told, as the
    // loops below walk the same vector.
    observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer),
                     observers_.end());
}

void ItemTable::changing(const TableChange& change) {
    // Counted before the observers hear of it, so in tableChanging the count is already new while
    // the entries are still old.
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
    TItm it{};
    it.title.assign(title.view());
    it.time = time;
    it.ring.assign(ring.view());
    items_.push_back(it);
    changed(change);
    return change.first;
}

void ItemTable::replace(std::size_t i, const AnsiString& title, TDateTime time,
                        const AnsiString& ring) {
    const TableChange change{TableChange::Kind::Replaced, i, 1, day_};
    changing(change);
    // The record is copied out and put back whole, which keeps its done flag.
    TItm it = items_[i];
    it.title.assign(title.view());
    it.time = time;
    it.ring.assign(ring.view());
    items_.set(i, it);
    changed(change);
}

void ItemTable::remove(std::size_t i) {
    const TableChange change{TableChange::Kind::Removed, i, 1, day_};
    changing(change);
    items_.erase(i);
    changed(change);
}

void ItemTable::mark(std::size_t i, bool done) {
    const TableChange change{TableChange::Kind::Marked, i, 1, day_};
    changing(change);
    items_.setDone(i, done);
    changed(change);
}

void ItemTable::fire(std::size_t i) {
    // Stores the same flag as mark(i, true); the kind alone lets observers tell a chime from a
    // command.
    const TableChange change{TableChange::Kind::Fired, i, 1, day_};
    changing(change);
    items_.setDone(i, true);
    changed(change);
}

void ItemTable::moveToDay(TDateTime day, const std::vector<bool>& done) {
    // Carries the new day, while day() still gives the old one until the entries have moved.
    const TableChange change{TableChange::Kind::Redated, 0, items_.size(), day};
    changing(change);
    // A whole number of days keeps each time of day: from day 46000 to 46001, 46000.5 becomes
    // 46001.5, still noon.
    const TDateTime days = day - day_;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        items_.setTime(i, items_.time(i) + days);
        // Entries beyond the end of `done` become pending.
        items_.setDone(i, i < done.size() && done[i]);
    }
    day_ = day;
    changed(change);
}
