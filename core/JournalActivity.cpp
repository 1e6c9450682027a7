/*
 * Turns a finished journal rewrite into one bilingual activity line with matching fields, handed
 * to recordActivity in a single call.
 */
#include "core/JournalActivity.h"

#include "core/system/ActivityRecord.h"

void recordJournalCompleted(const std::string& path, JournalCompletion how) noexcept {
    try {
        // This one flag picks both the wording and the VELMORA_JOURNAL value, so text and field
        // cannot disagree; anything other than Save is recorded as interrupted.
        const bool save = how == JournalCompletion::Save;
        recordActivity({save ? "日程已经由日志就地改写：" + path +
                                   " / bs.dat rewritten in place through its journal: " + path
                             : "按日志完成了中断的日程改写：" + path +
                                   " / an interrupted rewrite of bs.dat completed from its "
                                   "journal: " +
                                   path,
                        {{"VELMORA_EVENT", "journal"},
                         {"VELMORA_JOURNAL", save ? "save" : "interrupted"},
                         {"VELMORA_SCHEDULE", path}}});
    } catch (...) {
        // No memory for the line: it is lost, the rewrite stands.
    }
}
