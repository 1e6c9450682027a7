#pragma once

#include "core/TItmArray.h"
#include "core/TableChange.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The schedule: chime entries in list order. Position is an entry's only
// identity, so row i of the list always stands for entry i. The table is
// dated to a day: the day a load read it for, moved on by each re-dating,
// and the day every save stores its times relative to.
//
// The entries are read by value only; every change is one of
// the named operations below, and each tells the table's observers, once
// before it changes anything and once after, so that whoever shows or
// follows the table keeps in step by itself.
class ItemTable {
public:
    class Observer {
    public:
        // Before the change: the table is still as it was.
        virtual void tableChanging(const TableChange&) {}
        virtual void tableChanged(const TableChange& change) = 0;
        virtual ~Observer() = default;
    };

    void addObserver(Observer& observer) { observers_.push_back(&observer); }
    void removeObserver(Observer& observer);

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // Entry i, its whole record.
    const TItm operator[](std::size_t i) const { return items_[i]; }
    TDateTime time(std::size_t i) const { return items_.time(i); }
    bool done(std::size_t i) const { return items_.done(i); }
    // The entries as one array, for the schedule file.
    const TItmArray& entries() const { return items_; }
    // The day the entries' times are dated to; 0 until a load or a re-dating.
    TDateTime day() const { return day_; }

    // Adds a pending entry at the end, every other byte of it zero, and
    // returns its index. Texts longer than their fields are cut to them.
    std::size_t append(const AnsiString& title, TDateTime time, const AnsiString& ring);
    // Overwrites title, time and ring of entry i; done and its place stay.
    void replace(std::size_t i, const AnsiString& title, TDateTime time, const AnsiString& ring);
    // Removes entry i; the entries behind it move up one place.
    void remove(std::size_t i);
    // Sets or clears the announced flag of entry i, as a command of the list does.
    void mark(std::size_t i, bool done);
    // Entry i has fired: it is announced.
    void fire(std::size_t i);
    // Dates the table to `day`: moves every entry by the days from the
    // table's day to it, and gives it the announced flag done[i]; every
    // entry is pending when `done` is empty.
    void moveToDay(TDateTime day, const std::vector<bool>& done = {});
    // Dates the table to `day` and appends the entries that
    // `read(entries, day)` adds to the array it is given, dated to that day,
    // as ScheduleFile::load reads them. What it added before a failure
    // stays, and the observers hear of it; the failure then goes on to the
    // caller, with the table dated to `day`.
    template <class Read> void load(TDateTime day, Read&& read);

    // A count that moves on with every operation above. While it stands
    // still the table is as it was.
    std::uint64_t changes() const { return changes_; }

private:
    void changing(const TableChange& change);
    void changed(const TableChange& change);

    TItmArray items_;
    TDateTime day_ = 0;
    std::vector<Observer*> observers_;
    std::uint64_t changes_ = 0;
};

template <class Read> void ItemTable::load(TDateTime day, Read&& read) {
    const std::size_t first = items_.size();
    changing({TableChange::Kind::Loaded, first, 0, day});
    day_ = day;
    const auto tell = [&] {
        changed({TableChange::Kind::Loaded, first, items_.size() - first, day});
    };
    try {
        read(items_, day);
    } catch (...) {
        tell();
        throw;
    }
    tell();
}
