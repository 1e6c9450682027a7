#pragma once

#include <string>

// How a rewrite of bs.dat in place was completed through its journal
// (ScheduleJournal).
enum class JournalCompletion {
    Save,  // a save wrote the journal, then the file, and removed the journal
    Start, // a start found the journal of a rewrite a kill had cut short and
           // finished it
};

// Records the completed rewrite of the schedule at `path` in the program's
// record (core/system/ActivityRecord.h) as one line: "日程已经由日志就地改写：
// PATH / bs.dat rewritten in place through its journal: PATH", or "启动时按
// 日志完成了日程的改写：PATH / an interrupted rewrite of bs.dat completed from
// its journal at start: PATH", with the fields VELMORA_EVENT=journal,
// VELMORA_JOURNAL (save or start) and VELMORA_SCHEDULE (the path). Never
// raises.
void recordJournalCompleted(const std::string& path, JournalCompletion how) noexcept;
