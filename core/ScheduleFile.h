#pragma once

#include "Clock.h"
#include "TItmArray.h"

#include <string>
#include <vector>

// bs.dat: one 328-byte record per entry, no header. Times are stored relative
// to the day of saving and re-dated to the day of loading; `done` is never kept.
class ScheduleFile {
public:
    ScheduleFile(std::string path, const Clock& clock) : path_(std::move(path)), clock_(clock) {}

    const std::string& path() const { return path_; }

    // Fills the empty `items` from the file. A missing file (or a directory of
    // that name) leaves it empty. On a failure the records read before it stay
    // in `items` and EInOutError is raised.
    void load(TItmArray& items);

    // Replaces the file with the records of `items`. The old file stays whole
    // until the new one is complete on disk; on a failure it is as it was.
    void save(const TItmArray& items);

private:
    std::string path_;
    const Clock& clock_;
    // Set when a load failed or dropped a partial record: the next save keeps
    // the old file as bs.dat.bak first.
    bool keepBackup_ = false;
};
