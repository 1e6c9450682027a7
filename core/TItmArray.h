#pragma once

#include "core/TItm.h"

#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// An allocator whose value-less construction leaves a trivial element as it
// comes from memory instead of zeroing it. The loader reads every new entry
// over at once; zeroing the table first would double the work of a large load.
template <class T> struct UninitialisedAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UninitialisedAllocator<U>; };
    UninitialisedAllocator() = default;
    template <class U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The schedule's entries in list order. resize() and a count-only
// constructor leave new entries undefined: give them a value (TItm{}) unless
// they are read over at once.
using TItmArray = std::vector<TItm, UninitialisedAllocator<TItm>>;

// Makes room for `n` entries and for half as many again, so that entries
// added after a load go where room is waiting: a vector that outgrows its
// room moves every entry, which for a large table costs as long as its load
// and, for that moment, twice its memory. Room that no entry uses costs
// address space only. Where the address space has no room to spare, just
// the `n` entries get theirs.
inline void reserveRoomToGrow(TItmArray& items, std::size_t n) {
    if (n <= items.capacity()) {
        return;
    }
    try {
        items.reserve(std::min(n + n / 2, items.max_size()));
    } catch (const std::bad_alloc&) {
        items.reserve(n);
    }
}
