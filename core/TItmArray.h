#pragma once

#include "core/TItm.h"
#include "core/TextBlocks.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

// The schedule's entries in list order, each read back as the record it was
// given, byte for byte, but kept in no more memory than it needs. An entry's
// time and flag stand in a slot of their own; its texts stand beside the
// slots: the bytes of its title and of its ring alone where every other
// byte of its record is zero, as in every record the program writes itself,
// and the whole record where one is not, as a file from elsewhere may hold.
//
// Growing moves no text, and the slots grow by half their number at a time,
// so adding an entry never copies the table's texts; removing or replacing
// one leaves its old texts unused, until the unused bytes come to half the
// used ones and the texts are copied anew without them.
class TItmArray {
public:
    TItmArray() = default;
    TItmArray(std::size_t n, const TItm& value);
    TItmArray(std::initializer_list<TItm> entries);
    TItmArray(const TItmArray& other);
    TItmArray(TItmArray&&) noexcept = default;
    TItmArray& operator=(const TItmArray& other);
    TItmArray& operator=(TItmArray&&) noexcept = default;

    // The memory each entry takes besides its texts.
    static constexpr std::size_t SlotSize = 24;

    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    std::size_t capacity() const { return slots_.capacity(); }
    // The bytes the entries' texts take, those no longer used included.
    std::size_t textBytes() const { return texts_.handedOut(); }

    // Entry i as its whole record: a copy, which changes nothing when changed.
    const TItm operator[](std::size_t i) const;

    // Goes through the entries in order, each read as its whole record.
    class const_iterator {
    public:
        using value_type = TItm;
        using difference_type = std::ptrdiff_t;

        const_iterator() = default;
        const_iterator(const TItmArray& items, std::size_t i) : items_(&items), i_(i) {}
        const TItm operator*() const { return (*items_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++i_;
            return was;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        const TItmArray* items_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }

    TDateTime time(std::size_t i) const { return slots_[i].time; }
    bool done(std::size_t i) const { return slots_[i].done; }

    void push_back(const TItm& entry);
    // Adds the entries at the end, in order. On a failure the entries added
    // before it stay.
    void append(std::span<const TItm> entries);
    // Gives entry i the record `entry`.
    void set(std::size_t i, const TItm& entry);
    void setTime(std::size_t i, TDateTime time) { slots_[i].time = time; }
    void setDone(std::size_t i, bool done) { slots_[i].done = done; }
    // Removes entry i; the entries behind it move up one place.
    void erase(std::size_t i);

    // Makes room for `n` entries and for half as many again, so that entries
    // added after a load go where room is waiting. Room that no entry uses
    // costs address space only. Where the address space has no room to
    // spare, just the `n` entries get theirs.
    void reserveRoomToGrow(std::size_t n);

private:
    struct Slot {
        TDateTime time;
        // The title's bytes, then the ring's; or the whole record.
        const char* bytes;
        std::uint8_t titleLength;
        std::uint8_t ringLength;
        bool done;
        bool whole;

        std::size_t stored() const;
    };
    static_assert(sizeof(Slot) == SlotSize);

    // The slot of `entry`, its texts stored.
    Slot slotOf(const TItm& entry);
    // Copies the used texts to a new store once the unused ones are worth it.
    void dropUnusedTexts();

    std::vector<Slot> slots_;
    TextBlocks texts_;
};
