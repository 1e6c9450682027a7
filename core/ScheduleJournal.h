#pragma once

#include "core/system/ByteSink.h"
#include "core/system/FileDescriptor.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The journal of a rewrite of bs.dat in place: the whole new content, kept in
// the user's own state folder until the rewrite is complete on disk, so that
// a start after a kill in the middle of it can finish it. Its name is the
// schedule's file name and a hash of its resolved path. Its header names that
// path and tells the file as it stood before the rewrite: its device, inode
// and length, and a hash of each 4 KiB page of its content. A journal is only
// taken for the very file it was written for, in a state that the rewrite
// itself leaves behind (every page the old one or the new one), never for a
// file replaced or written anew by anyone else since. Failures are raised as
// std::system_error.
class ScheduleJournal {
public:
    // How a journal found in the state folder stands to the target.
    enum class Match {
        Applies, // written for this file as it stands: finish the rewrite with it
        Done,    // the file holds its content already
        Unfit,   // not for this file as it stands (why() tells): leave it
    };

    // What read() found.
    struct Reading {
        Match match = Match::Unfit;
        std::string why;  // for Unfit, in a few English words
        int version = 0;  // of the header: 1 for the first form, 2 for this one
        off_t offset = 0; // where the content starts in the journal
        off_t size = 0;   // the content's length
        // The file as it stood before the rewrite (version 2).
        off_t oldSize = 0;
        std::vector<std::uint64_t> pageHashes;
        timespec written{}; // the journal's modification time
    };

    // The journal of `target`, a resolved path (see resolvedPath), kept in
    // `stateDir` (with its trailing "/").
    ScheduleJournal(std::string stateDir, const std::string& target);

    // The journal's own name, and the name in the state folder under which a
    // start keeps a torn file whose folder takes no new file.
    const std::string& path() const { return path_; }
    const std::string& keptCopyPath() const { return keptCopy_; }

    // Writes the journal of a rewrite of the target, open for reading at
    // `file` as it stands, to the `size` bytes that `content` writes to the
    // sink it is given. The journal appears whole or not at all: written under
    // a temporary name, made durable, renamed into place, the rename made
    // durable. A missing state folder is made, with mode 0700; one that is
    // not the user's own fails with EACCES.
    void write(int file, std::uint64_t size, const std::function<void(ByteSink&)>& content) const;

    // Opens the journal for reading, as a file of the user's own in a folder
    // of the user's own (see OwnFolder). Where there is none, an empty
    // descriptor and an empty `refusal`; where there is one that is not to be
    // read, an empty descriptor and `refusal` says why.
    FileDescriptor open(std::string& refusal) const;

    // Reads the journal open at `fd` and tells how it stands to the target,
    // open for reading at `file`.
    Reading read(int fd, int file) const;

    // Opens the kept copy that a start made of the target for this journal
    // (see keptCopyPath), if there is one still: a file of the user's own
    // with the journal's modification time, in one of the states fits()
    // takes. Otherwise an empty descriptor.
    FileDescriptor keptCopyOf(int fd, const Reading& r) const;

    // Removes the journal; one that is gone already is no failure.
    void remove() const;

    // Whether `name`, in the state folder, is a temporary file that a
    // journal or a kept copy of this target left when it never finished.
    bool isLeftover(std::string_view name) const;

private:
    // Whether the file open at `file` is in one of the states that the
    // rewrite `r` tells of (read from the journal open at `fd`) leaves the
    // target in, whichever file it is.
    static bool fits(int fd, const Reading& r, int file);

    std::string stateDir_;
    std::string target_;
    std::string path_;
    std::string keptCopy_;
};
