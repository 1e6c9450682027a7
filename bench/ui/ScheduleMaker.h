#pragma once

#include "core/AnsiText.h"
#include "core/Clock.h"
#include "core/ItemTable.h"
#include "core/ScheduleFile.h"

#include <string>

// Saves a bs.dat of `count` entries that are all still ahead of the clock and
// none of them due soon: the first an hour from now, then one a second.
inline void makeSchedule(const std::string& path, std::size_t count, const Clock& clock) {
    ItemTable table;
    const TDateTime first = clock.now() + 3600 / SecsPerDay;
    const AnsiString ring = ansi::fromUtf8("/usr/share/sounds/整点报时.wav");
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t k = table.append();
        table.replace(k, ansi::fromUtf8("条目 " + std::to_string(i)),
                      first + static_cast<double>(i) / SecsPerDay, ring);
    }
    ScheduleFile(path).save(table.entries(), dateOf(clock.now()));
}
