#pragma once

#include "core/system/ActivityRecord.h"

#include <string>
#include <unistd.h>

// The session's journal, written through its native protocol (libsystemd's
// sd_journal_sendv): each line of the record an entry of its own under the
// identifier "velmora", at priority info, with its fields beside the
// message, so that `journalctl --user -t velmora` shows them. Where no
// journal is reachable, the line goes to `fallback` (standard error) as
// "velmora: MESSAGE". Either way a control character in the message, and a
// byte that is not part of well-formed UTF-8, shows as U+FFFD, so that it
// stays one line of text, which journalctl shows as it is and which changes
// nothing on a terminal; the fields keep their bytes.
class SessionJournal {
public:
    explicit SessionJournal(int fallback = STDERR_FILENO) : fallback_(fallback) {}

    // A line that reaches neither is lost; nothing is raised.
    void write(const ActivityLine& line) const noexcept;

private:
    void writeFallback(const std::string& message) const noexcept;

    int fallback_;
};
