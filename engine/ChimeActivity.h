#pragma once

#include "engine/ChimeRecord.h"

// The tick's record as lines of the program's record of what it did
// (core/system/ActivityRecord.h), which the program sends to the session's
// journal. Each line tells in Chinese and English what happened to which
// entry, as "报时「起床」08:00:00，准时 / chime "起床" due 08:00:00 fired on
// time", and carries fields of its own:
//
//   VELMORA_EVENT     fired, missed, silent, stopped or day
//   VELMORA_TITLE     the entry's title
//   VELMORA_DUE       its due time, "yyyy-mm-dd hh:mm:ss"
//   VELMORA_LATENESS  seconds from its due time to its firing, to a tenth
//                     (negative: before it)
//   VELMORA_REASON    why its sound could not play
//   VELMORA_DAY       the day the table was dated on to, "yyyy-mm-dd"
//
// every text in UTF-8, the table's ANSI text converted.
class ChimeActivity final : public ChimeRecord {
public:
    void fired(const AnsiString& title, TDateTime due, double lateness) noexcept override;
    void missed(const AnsiString& title, TDateTime due) noexcept override;
    void couldNotSound(const AnsiString& title, TDateTime due,
                       const AnsiString& reason) noexcept override;
    void stopped(const AnsiString& title, TDateTime due) noexcept override;
    void dayChanged(TDateTime from, TDateTime to) noexcept override;
};
