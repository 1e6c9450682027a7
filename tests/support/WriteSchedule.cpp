/*
 * Turns test entries into an in-memory table, encoding their texts through ansi::fromUtf8, and
 * leaves it on disk either as a saved schedule or as a journal. Both writers build the table the
 * same way, so equal entries give equal records.
 */
#include "tests/support/WriteSchedule.h"

#include "core/AnsiText.h"
#include "core/ItemTable.h"
#include "core/ScheduleCodec.h"
#include "core/ScheduleFile.h"
#include "core/ScheduleJournal.h"
#include "core/system/FileDescriptor.h"
#include "core/system/FilePaths.h"
#include "core/system/SystemError.h"

#include <cerrno>
#include <fcntl.h>

namespace {

ItemTable tableOf(const std::vector<ScheduleEntry>& entries) {
    ItemTable table;
    for (const ScheduleEntry& e : entries) {
        table.append(ansi::fromUtf8(e.title), e.time, ansi::fromUtf8(e.ring));
    }
    return table;
}

} // namespace

void writeSchedule(const std::string& path, const std::vector<ScheduleEntry>& entries,
                   TDateTime day) {
    ScheduleFile(path).save(tableOf(entries).entries(), day);
}

void writeJournal(const std::string& path, const std::string& stateDir,
                  const std::vector<ScheduleEntry>& entries, TDateTime day) {
    const ItemTable table = tableOf(entries);
    // Opened without O_CREAT: the schedule has to be there already, and a missing one ends in the
    // exception below.
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        throwSystemError(errno, "open");
    }
    // The length is given ahead of the bytes, as the entry count times TItmSize, so it has to
    // agree with what the encoder then puts out.
    ScheduleJournal(stateDir, resolvedPath(path))
        .write(file.get(), table.size() * TItmSize,
               [&](ByteSink& out) { ScheduleCodec(day).encode(table.entries(), out); });
}
