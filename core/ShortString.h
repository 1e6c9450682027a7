#pragma once

#include "core/AnsiText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

// A length byte and a fixed array of N bytes; the first `length` bytes hold
// the text. Bytes behind the length are kept as they are: they belong to the
// stored image of the record.
template <std::size_t N> struct ShortString {
    static_assert(N > 0 && N <= 255);
    static constexpr std::size_t capacity = N;

    std::uint8_t length;
    char bytes[N];

    // Keeps the first N bytes of the text; a cut can split a double-byte character.
    void assign(std::string_view text) {
        const std::size_t n = std::min(text.size(), N);
        std::memcpy(bytes, text.data(), n);
        length = static_cast<std::uint8_t>(n);
    }
    std::string_view view() const { return {bytes, std::min<std::size_t>(length, N)}; }
    // The text, in the ANSI code page as records hold it.
    AnsiString text() const { return AnsiString::ofBytes(view()); }
};
