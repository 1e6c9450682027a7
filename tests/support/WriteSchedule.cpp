#include "tests/support/WriteSchedule.h"

#include "core/AnsiText.h"
#include "core/ItemTable.h"
#include "core/ScheduleFile.h"

void writeSchedule(const std::string& path, const std::vector<ScheduleEntry>& entries,
                   TDateTime day) {
    ItemTable table;
    for (const ScheduleEntry& e : entries) {
        table.append(ansi::fromUtf8(e.title), e.time, ansi::fromUtf8(e.ring));
    }
    ScheduleFile(path).save(table.entries(), day);
}
