/*
 * Keeps records in compact slots: the time and the flag sit in the slot, the texts in blocks the
 * slots share, and a record is rebuilt on each read. A record with anything but zeros in its fill
 * or behind its texts is kept as a whole image, so that it too reads back byte for byte. Replaced
 * and erased entries leave their bytes in the blocks, counted as unused, until enough gather to
 * copy the rest into fresh ones.
 */
#include "core/TItmArray.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

bool allZero(const void* bytes, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    return std::all_of(p, p + n, [](unsigned char b) { return b == 0; });
}

// Whether the record holds nothing but its time, its flag and its texts:
// every fill byte, and every byte behind each text, zero.
template <std::size_t N> bool onlyText(const ShortString<N>& s) {
    // The length is tested first: one above N would make N - s.length wrap round to a huge count.
    return s.length <= N && allZero(s.bytes + s.length, N - s.length);
}
bool onlyTexts(const TItm& entry) {
    return onlyText(entry.title) && onlyText(entry.ring) &&
           allZero(entry.fill1, sizeof entry.fill1) && allZero(entry.fill2, sizeof entry.fill2);
}

// Unused texts are copied away once they come to half the used ones, and to
// more than this.
constexpr std::size_t unusedWorthCopying = 64 * 1024;

} // namespace

std::size_t TItmArray::Slot::stored() const {
    // A title of 5 bytes and a ring of 20 take 25; a whole image takes 328, its slot's two lengths
    // staying 0.
    return whole ? TItmSize : std::size_t{titleLength} + ringLength;
}

TItmArray::TItmArray(std::size_t n, const TItm& value) {
    slots_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        push_back(value);
    }
}

TItmArray::TItmArray(std::initializer_list<TItm> entries) {
    append({entries.begin(), entries.size()});
}

TItmArray::TItmArray(const TItmArray& other) {
    slots_.reserve(other.size());
    for (std::size_t i = 0; i < other.size(); ++i) {
        push_back(other[i]);
    }
}

TItmArray& TItmArray::operator=(const TItmArray& other) {
    if (this != &other) {
        // Copied in full first, so that running out of memory leaves this array as it was.
        TItmArray copy(other);
        *this = std::move(copy);
    }
    return *this;
}

const TItm TItmArray::operator[](std::size_t i) const {
    const Slot& s = slots_[i];
    TItm entry;
    if (s.whole) {
        std::memcpy(&entry, s.bytes, TItmSize);
    } else {
        std::memset(&entry, 0, TItmSize);
        entry.title.length = s.titleLength;
        entry.ring.length = s.ringLength;
        // An entry without texts has no bytes to copy from.
        if (s.bytes != nullptr) {
            std::memcpy(entry.title.bytes, s.bytes, s.titleLength);
            std::memcpy(entry.ring.bytes, s.bytes + s.titleLength, s.ringLength);
        }
    }
    entry.time = s.time;
    entry.done = s.done;
    return entry;
}

TItmArray::Slot TItmArray::slotOf(const TItm& entry) {
    Slot s{entry.time, nullptr, 0, 0, entry.done, !onlyTexts(entry)};
    if (s.whole) {
        char* const bytes = texts_.allocate(TItmSize);
        std::memcpy(bytes, &entry, TItmSize);
        s.bytes = bytes;
        return s;
    }
    s.titleLength = entry.title.length;
    s.ringLength = entry.ring.length;
    if (s.stored() > 0) {
        char* const bytes = texts_.allocate(s.stored());
        std::memcpy(bytes, entry.title.bytes, s.titleLength);
        std::memcpy(bytes + s.titleLength, entry.ring.bytes, s.ringLength);
        s.bytes = bytes;
    }
    return s;
}

void TItmArray::push_back(const TItm& entry) {
    append({&entry, 1});
}

void TItmArray::append(std::span<const TItm> entries) {
    reserveRoomToGrow(slots_.size() + entries.size());
    for (const TItm& entry : entries) {
        slots_.push_back(slotOf(entry));
    }
}

void TItmArray::set(std::size_t i, const TItm& entry) {
    // Made before the old texts are released, so that a failed allocation leaves the entry
    // unchanged.
    const Slot s = slotOf(entry);
    texts_.release(slots_[i].stored());
    slots_[i] = s;
    dropUnusedTexts();
}

void TItmArray::erase(std::size_t i) {
    texts_.release(slots_[i].stored());
    slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(i));
    dropUnusedTexts();
}

void TItmArray::dropUnusedTexts() {
    const std::size_t used = texts_.handedOut() - texts_.unused();
    // With 300 KiB used, more than 150 KiB must be unused; with 10 KiB used, the fixed 64 KiB
    // decides.
    if (texts_.unused() <= unusedWorthCopying || texts_.unused() <= used / 2) {
        return;
    }
    TextBlocks fresh;
    try {
        // All the room is asked for before any slot is touched, since the loop below redirects the
        // slots one by one.
        fresh.reserve(used);
    } catch (const std::bad_alloc&) {
        // They stay, unused, until there is memory to copy the others.
        return;
    }
    for (Slot& s : slots_) {
        if (s.stored() > 0) {
            char* const bytes = fresh.allocate(s.stored());
            std::memcpy(bytes, s.bytes, s.stored());
            s.bytes = bytes;
        }
    }
    texts_ = std::move(fresh);
}

void TItmArray::reserveRoomToGrow(std::size_t n) {
    if (n <= slots_.capacity()) {
        return;
    }
    try {
        // Room for half as many again, 150 for 100, keeps single appends from moving the slots
        // each time; if that is too much, exactly n is tried, and a failure there reaches the
        // caller.
        slots_.reserve(std::min(n + n / 2, slots_.max_size()));
    } catch (const std::bad_alloc&) {
        slots_.reserve(n);
    }
}
