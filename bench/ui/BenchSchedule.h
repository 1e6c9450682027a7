#pragma once

#include "core/DateTime.h"
#include "tests/support/WriteSchedule.h"

#include <string>
#include <vector>

// A schedule of `count` entries that are all still ahead of `now` and none of
// them due soon: the first an hour later, then one a second.
inline std::vector<ScheduleEntry> benchSchedule(std::size_t count, TDateTime now) {
    std::vector<ScheduleEntry> entries;
    entries.reserve(count);
    const TDateTime first = now + 3600 / SecsPerDay;
    for (std::size_t i = 0; i < count; ++i) {
        entries.push_back({"条目 " + std::to_string(i), first + static_cast<double>(i) / SecsPerDay,
                           "/usr/share/sounds/整点报时.wav"});
    }
    return entries;
}
