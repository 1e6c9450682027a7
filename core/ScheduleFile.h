#pragma once

#include "DateTime.h"
#include "TItmArray.h"

#include <string>

// bs.dat: one 328-byte record per entry, no header. Times are stored relative
// to the day the table is dated to, which the caller gives to each load and
// save; `done` is never kept.
class ScheduleFile {
public:
    explicit ScheduleFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // Fills the empty `items` from the file, adding `day` to every stored
    // time. A missing file (or a directory of that name) leaves it empty. On
    // a failure the records read before it stay in `items` and EInOutError is
    // raised.
    void load(TItmArray& items, TDateTime day);

    // Replaces the file with the records of `items`, each time stored less
    // `day`. The old file stays whole until the new one is complete on disk;
    // on a failure it is as it was.
    void save(const TItmArray& items, TDateTime day);

private:
    std::string path_;
    // Set when a load failed or dropped a partial record: the next save keeps
    // the old file as bs.dat.bak first.
    bool keepBackup_ = false;
};
