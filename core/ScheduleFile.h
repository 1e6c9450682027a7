#pragma once

#include "core/DateTime.h"
#include "core/TItmArray.h"
#include "core/system/FileDescriptor.h"

#include <optional>
#include <string>
#include <sys/types.h>

class ScheduleLock;

// bs.dat on disk: where it is, how it is replaced, when its old content is
// kept, and the program's I/O error for each failure. The records are
// ScheduleCodec's: times are stored relative to the day the table is dated
// to, which the caller gives to each load and save, and `done` is never kept.
class ScheduleFile {
public:
    // The schedule at `path`. `stateDir`, the user's own state folder (with
    // its trailing "/"), keeps the journal of a rewrite in place; without
    // one, a save that would have to rewrite the file in place fails. Every
    // replacement of the file takes `lock`, the schedule's lock, along to the
    // new file, where one is given.
    explicit ScheduleFile(std::string path, std::string stateDir = {}, ScheduleLock* lock = nullptr)
        : path_(std::move(path)), stateDir_(std::move(stateDir)), lock_(lock) {}

    // Fills the empty `items` from the file, adding `day` to every stored
    // time. The file is only read, so one that may not be written loads as
    // any other. A missing file, or anything but a regular file of that name
    // (a directory, a device, a FIFO), leaves it empty. On a failure the
    // records read before it stay in `items` and the failure is raised: an
    // EInOutError, or whatever else stopped the load, such as std::bad_alloc
    // for a file too large for memory.
    //
    // First, a journal that a rewrite in place left for this very file, as
    // the rewrite left it, finishes that rewrite (see save), and a line on
    // the terminal says so (JournalNotice). Where its content cannot be
    // written to the file (a full disk, a file that may not be written), the
    // table is read from the journal instead, the newest content the user
    // saved; the journal stays, the next save finishes it first, and the load
    // raises EInOutError::saveNotOnDisk. A journal that does not fit the file
    // as it stands, or that is not the user's own, is neither applied nor
    // removed, and a line on the terminal names it.
    void load(TItmArray& items, TDateTime day);

    // Replaces the file with the records of `items`, each time stored less
    // `day`. Links are followed: the file they lead to is written and they
    // stay. Only a regular file is replaced; anything else of that name fails
    // with code 5 and is left as it is. Missing folders on the way are made
    // (mode 0700). The new records go to a temporary file beside the old one,
    // which is renamed over it once complete on disk; on a failure the old
    // file is as it was. Where the folder takes no new file but the file itself
    // may be written, it is rewritten in place instead: the whole new content
    // first goes to a journal in the state folder, made durable, and the
    // journal is removed once the file is. A kill in between leaves the
    // journal, and the next load finishes the rewrite with it, keeping the
    // torn file as bs.dat.bak, or, where its folder takes no new file, in
    // the state folder beside the journal (once for each journal, so that a
    // start killed while it finishes the rewrite keeps what the first start
    // found). A rewrite that fails once its journal is complete is finished
    // the same way.
    //
    // After a load that did not read the whole file, the save first keeps the
    // old file as bs.dat.bak: a hard link where the file system allows one,
    // a copy otherwise. A save that cannot keep it fails and changes nothing.
    void save(const TItmArray& items, TDateTime day);

    // Removes the temporary files that saves which never finished (a killed
    // program, a power cut) left beside the file: regular files named like
    // the save's own temporary files, and nothing else. Only safe while no
    // other program saves this file. In the state folder, when it is the
    // user's own, it removes what a journal of this file left unfinished.
    // What it cannot read or remove it leaves, and it reports nothing.
    void removeLeftovers() const;

private:
    // What a load found: whether the table lacks records of the file as it
    // stands, and the errno that kept a journal from being written back to it
    // (0 for none).
    struct Loaded {
        bool lacksRecords = false;
        int unwritten = 0;
    };
    // A journal whose content could not be written to the file: the table is
    // read from it, `size` bytes at `offset`.
    struct Unwritten {
        FileDescriptor journal;
        off_t offset = 0;
        off_t size = 0;
        int error = 0;
    };

    // Finishes a rewrite in place from the journal it left, if one applies;
    // the journal whose content cannot be written back, if any.
    std::optional<Unwritten> applyJournal();
    // load and save, with a failed system call raised as its std::system_error.
    Loaded loadRecords(TItmArray& items, TDateTime day);
    void saveRecords(const TItmArray& items, TDateTime day);

    std::string path_;
    std::string stateDir_;
    ScheduleLock* lock_;
    // Set while the table lacks records of the file as it stands: the next
    // save keeps the old file as bs.dat.bak first.
    bool keepBackup_ = false;
    // Set while the table holds the content of a journal that the load could
    // not write to the file: the next save finishes that journal first.
    bool unwritten_ = false;
};
