#pragma once

#include "core/DateTime.h"

#include <string>
#include <vector>

// An entry of a schedule a test writes; its texts are UTF-8.
struct ScheduleEntry {
    std::string title;
    TDateTime time;
    std::string ring;
};

// Saves `entries` at `path` as the program itself saves them: pending, in
// GB18030, cut to their fields, each time stored relative to `day`, the day
// the table is dated to.
void writeSchedule(const std::string& path, const std::vector<ScheduleEntry>& entries,
                   TDateTime day);

// Leaves in the state folder `stateDir` (with its trailing "/") the journal
// that a rewrite in place of the file at `path`, as it stands, to `entries`
// leaves once the journal is complete and before the file changes.
void writeJournal(const std::string& path, const std::string& stateDir,
                  const std::vector<ScheduleEntry>& entries, TDateTime day);
