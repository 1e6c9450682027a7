/*
 * Pins down the record's 328-byte layout at compile time: a platform or an edit that moves a field
 * fails to build instead of misreading stored schedules.
 */
#pragma once

#include "core/DateTime.h"
#include "core/ShortString.h"

#include <bit>
#include <cstddef>
#include <type_traits>

// One chime entry. Its memory image is its record in bs.dat, byte for byte,
// fill included.
struct TItm {
    ShortString<50> title;
    // The title takes 1 + 50 = 51 bytes; five more bring `time` to offset 56, a multiple of 8.
    std::uint8_t fill1[5];
    TDateTime time;
    bool done;
    ShortString<255> ring;
    std::uint8_t fill2[7];
};

inline constexpr std::size_t TItmSize = 328;

static_assert(std::endian::native == std::endian::little, "bs.dat records are little-endian");
static_assert(std::is_trivially_copyable_v<TItm> && std::is_standard_layout_v<TItm>);
static_assert(sizeof(double) == 8 && sizeof(bool) == 1);
static_assert(sizeof(TItm) == TItmSize);
static_assert(offsetof(TItm, title) == 0);
static_assert(offsetof(TItm, fill1) == 51);
static_assert(offsetof(TItm, time) == 56);
static_assert(offsetof(TItm, done) == 64);
static_assert(offsetof(TItm, ring) == 65);
static_assert(offsetof(TItm, fill2) == 321);
