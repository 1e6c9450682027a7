#pragma once

#include "core/system/ByteSink.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

// The journal of a rewrite of bs.dat in place: the whole new content, kept in
// the user's own state folder until the rewrite is complete on disk, so that
// a start after a kill in the middle of it can finish it. Its name is the
// schedule's file name and a hash of its resolved path; a header names that
// path, the file's inode and the content's length, so that a journal is only
// ever taken for the very file it was written for, as that file still is.
// Failures are raised as std::system_error.
class ScheduleJournal {
public:
    // How a journal found in the state folder stands to the target.
    enum class Match {
        Applies, // written for this file as it is: finish the rewrite with it
        Stale,   // written for this path, but the file was replaced since
        Foreign, // not a journal of this path
    };

    struct Reading {
        Match match = Match::Foreign;
        off_t offset = 0; // where the content starts in the journal
        off_t size = 0;   // the content's length
    };

    // The journal of `target`, a resolved path (see resolvedPath), kept in
    // `stateDir` (with its trailing "/").
    ScheduleJournal(const std::string& stateDir, const std::string& target);

    // The journal's own name, and the name in the state folder under which a
    // start keeps a torn file whose folder takes no new file.
    const std::string& path() const { return path_; }
    const std::string& keptCopyPath() const { return keptCopy_; }

    // Writes the journal for the target as it stands (`st`): the header,
    // then the `size` bytes that `content` writes to the sink it is given.
    // The journal appears whole or not at all: written under a temporary
    // name, made durable, renamed into place, the rename made durable. A
    // missing state folder is made, with mode 0700.
    void write(const struct stat& st, std::uint64_t size,
               const std::function<void(ByteSink&)>& content) const;

    // Reads the header of the journal open at `fd` and tells whether it
    // applies to the target as it stands (`st`).
    Reading read(int fd, const struct stat& st) const;

    // Removes the journal; one that is gone already is no failure.
    void remove() const;

    // Whether `name`, in the state folder, is a temporary file that a
    // journal or a kept copy of this target left when it never finished.
    bool isLeftover(std::string_view name) const;

private:
    std::string target_;
    std::string path_;
    std::string keptCopy_;
};
