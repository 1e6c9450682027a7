#pragma once

#include <string>

// How a rewrite of bs.dat in place was completed through its journal
// (ScheduleJournal).
enum class JournalCompletion {
    Save,        // a save wrote the journal, then the file, and removed the journal
    Interrupted, // a start, or the save after it, found the journal of a rewrite
                 // that a kill or a failure had cut short and finished it
};

// Records the completed rewrite of the schedule at `path` in the program's
// record (core/system/ActivityRecord.h) as one line: "日程已经由日志就地改写：
// PATH / bs.dat rewritten in place through its journal: PATH", or "按日志完成
// 了中断的日程改写：PATH / an interrupted rewrite of bs.dat completed from its
// journal: PATH", with the fields VELMORA_EVENT=journal, VELMORA_JOURNAL
// (save or interrupted) and VELMORA_SCHEDULE (the path). Never raises.
void recordJournalCompleted(const std::string& path, JournalCompletion how) noexcept;
