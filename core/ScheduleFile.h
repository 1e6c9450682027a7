#pragma once

#include "core/DateTime.h"
#include "core/TItmArray.h"

#include <string>

// bs.dat on disk: where it is, how it is replaced, when its old content is
// kept, and the program's I/O error for each failure. The records are
// ScheduleCodec's: times are stored relative to the day the table is dated
// to, which the caller gives to each load and save, and `done` is never kept.
class ScheduleFile {
public:
    explicit ScheduleFile(std::string path) : path_(std::move(path)) {}

    // Fills the empty `items` from the file, adding `day` to every stored
    // time. The file is only read, so one that may not be written loads as
    // any other. A missing file, or anything but a regular file of that name (a
    // directory, a device, a FIFO), leaves it empty. On a failure the records
    // read before it stay in `items` and the failure is raised: an
    // EInOutError, or whatever else stopped the load, such as std::bad_alloc
    // for a file too large for memory.
    void load(TItmArray& items, TDateTime day);

    // Replaces the file with the records of `items`, each time stored less
    // `day`. Links are followed: the file they lead to is written and they
    // stay. Only a regular file is replaced; anything else of that name fails
    // with code 5 and is left as it is. Missing folders on the way are made
    // (mode 0700). The new records go to a temporary file beside the old one,
    // which is renamed over it once complete on disk; on a failure the old
    // file is as it was. Where the folder takes no new file but the file itself
    // may be written, it is rewritten in place instead.
    //
    // After a load that did not read the whole file, the save first keeps the
    // old file as bs.dat.bak: a hard link where the file system allows one,
    // a copy otherwise. A save that cannot keep it fails and changes nothing.
    void save(const TItmArray& items, TDateTime day);

    // Removes the temporary files that saves which never finished (a killed
    // program, a power cut) left beside the file: regular files named like
    // the save's own temporary files, and nothing else. Only safe while no
    // other program saves this file. What it cannot read or remove it leaves,
    // and it reports nothing.
    void removeLeftovers() const;

private:
    // load and save, with a failed system call raised as its std::system_error.
    void loadRecords(TItmArray& items, TDateTime day);
    void saveRecords(const TItmArray& items, TDateTime day);

    std::string path_;
    // Set while the table lacks records of the file as it stands: the next
    // save keeps the old file as bs.dat.bak first.
    bool keepBackup_ = false;
};
