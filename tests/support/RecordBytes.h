#pragma once

#include "core/TItm.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// One bs.dat record put together byte by byte at the file format's offsets,
// independently of how TItm lays itself out.
class RecordBytes {
public:
    static constexpr std::size_t TitleAt = 0;
    static constexpr std::size_t Fill1At = 51;
    static constexpr std::size_t TimeAt = 56;
    static constexpr std::size_t DoneAt = 64;
    static constexpr std::size_t RingAt = 65;
    static constexpr std::size_t Fill2At = 321;
    static constexpr std::size_t Size = 328;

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

// The memory image of an entry, which is its record in the file.
inline std::string imageOf(const TItm& it) {
    return {reinterpret_cast<const char*>(&it), sizeof it};
}
