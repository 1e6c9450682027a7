#pragma once

#include "core/TItmArray.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// The schedules of the fault run. Each save writes the next generation of a
// table of 100 000 entries, and every record of a generation differs from
// the same record of any other, so a file shows which save wrote it. Moving
// a table on by a generation takes well under a millisecond, so that the
// saver spends its time saving.
namespace faultSchedule {

inline constexpr TDateTime Day = 45422;
inline constexpr std::size_t Entries = 100'000;

// Gives `items` the times and the marker of `generation`: every record's
// time moves with it.
inline void setGeneration(TItmArray& items, std::uint32_t generation) {
    TItm first = items[0];
    first.title.assign("g" + std::to_string(generation));
    items.set(0, first);
    for (std::size_t i = 0; i < items.size(); ++i) {
        items.setTime(i, Day + static_cast<double>((i + generation) % 86400) / 86400);
    }
}

inline TItmArray table(std::uint32_t generation) {
    TItmArray items;
    for (std::size_t i = 0; i < Entries; ++i) {
        TItm it{};
        it.title.assign("entry " + std::to_string(i));
        it.ring.assign("/tones/" + std::to_string(i % 7) + ".wav");
        items.push_back(it);
    }
    setGeneration(items, generation);
    return items;
}

// The generation a loaded table was saved as, 0 when it is none of them.
inline std::uint32_t generationOf(const TItmArray& items) {
    if (items.empty() || !items[0].title.view().starts_with('g')) {
        return 0;
    }
    const std::string title(items[0].title.view());
    return static_cast<std::uint32_t>(std::strtoul(title.c_str() + 1, nullptr, 10));
}

} // namespace faultSchedule
