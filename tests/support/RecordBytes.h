#pragma once

#include "core/TItmArray.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The memory image of an entry, which is its record in the file.
inline std::string imageOf(const TItm& it) {
    return {reinterpret_cast<const char*>(&it), sizeof it};
}

// An entry as the editor makes it: its title, time and ring, every other
// byte zero.
inline TItm entryOf(std::string_view title, TDateTime time, std::string_view ring) {
    TItm it{};
    it.title.assign(title);
    it.time = time;
    it.ring.assign(ring);
    return it;
}

// One bs.dat record put together byte by byte at the file format's offsets,
// independently of how TItm lays itself out. These offsets are the one
// statement of the record layout for the tests, the fuzzer's seeds and the
// scripts' schedule tool.
class RecordBytes {
public:
    static constexpr std::size_t TitleAt = 0;
    static constexpr std::size_t Fill1At = 51;
    static constexpr std::size_t TimeAt = 56;
    static constexpr std::size_t DoneAt = 64;
    static constexpr std::size_t RingAt = 65;
    static constexpr std::size_t Fill2At = 321;
    static constexpr std::size_t Size = 328;

    // The record a save writes for `it` when the table is dated to `day`:
    // every byte of the entry as it stands, but the time relative to the day
    // and done as 0.
    static RecordBytes savedFrom(const TItm& it, TDateTime day) {
        RecordBytes r;
        r.put(0, imageOf(it)).stored(it.time - day).done(0);
        return r;
    }

    RecordBytes& title(std::string_view text) {
        bytes_[TitleAt] = static_cast<char>(text.size());
        return put(TitleAt + 1, text);
    }
    RecordBytes& titleLength(std::uint8_t n) {
        bytes_[TitleAt] = static_cast<char>(n);
        return *this;
    }
    RecordBytes& stored(double days) {
        std::memcpy(bytes_.data() + TimeAt, &days, sizeof days);
        return *this;
    }
    RecordBytes& done(std::uint8_t b) {
        bytes_[DoneAt] = static_cast<char>(b);
        return *this;
    }
    RecordBytes& ring(std::string_view text) {
        bytes_[RingAt] = static_cast<char>(text.size());
        return put(RingAt + 1, text);
    }
    // Raw bytes anywhere in the record: fill, or bytes behind a text's length.
    RecordBytes& put(std::size_t offset, std::string_view raw) {
        bytes_.replace(offset, raw.size(), raw);
        return *this;
    }

    const std::string& str() const { return bytes_; }

private:
    std::string bytes_ = std::string(Size, '\0');
};

// What a save of `items` writes when the table is dated to `day`, put
// together without the saver.
inline std::string savedBytes(const TItmArray& items, TDateTime day) {
    std::string bytes;
    bytes.reserve(items.size() * RecordBytes::Size);
    for (const TItm& it : items) {
        bytes += RecordBytes::savedFrom(it, day).str();
    }
    return bytes;
}
