#pragma once

#include "core/system/FileLock.h"

#include <optional>
#include <string>
#include <sys/types.h>

// The lock that makes a schedule one program's, whatever the environment a
// start comes from: an exclusive flock on the schedule file itself, opened
// read-only, and one on a lock file in the user's state folder, which also
// stands for a schedule not yet made (or one that cannot be opened). The
// program's own replacement of the file takes the lock along: the new file is
// locked before it is renamed into place (FileLock::tryLock) and carried to
// after (carryTo), so that the lock stays on whatever file the name leads to.
class ScheduleLock {
public:
    // The lock of the schedule at `schedulePath`, with the user's state folder
    // `stateDir` (with its trailing "/"; empty for none). Takes nothing yet.
    ScheduleLock(std::string schedulePath, std::string stateDir);

    // Takes both locks without waiting, each as far as it can be had, and
    // tells whether this process holds them now. False when another process
    // of this user holds one: then nothing is kept, and holder() names it.
    // A lock on the file held by a process of another user is passed over
    // (stranger()): the file is taken for this user's all the same.
    bool take();
    // Lets both go.
    void release();

    // The process found holding a lock by the last take() that failed; 0
    // where it cannot be told.
    pid_t holder() const { return holder_; }
    // The process of another user found holding a lock on the file; 0 for none.
    pid_t stranger() const { return stranger_; }
    // Whether this process holds either lock.
    bool holdsAny() const { return file_.has_value() || state_.has_value(); }
    // Why a lock could not be had at all, in a few English words; empty when
    // both could (or there was no file to lock yet).
    const std::string& problem() const { return problem_; }

    // Makes `lock`, on the file that now has the schedule's name, the lock
    // on the schedule file, in place of the one on the file that had it.
    void carryTo(FileLock lock) { file_.emplace(std::move(lock)); }

    // The name of the lock file in the state folder: the schedule file's
    // name, then "." and the FNV-1a hash of its path with links resolved (see
    // SingleInstance::nameFor), then ".lock".
    static std::string lockFileName(const std::string& schedulePath);

private:
    // Each false when another process holds that lock.
    bool takeFile();
    bool takeStateLock();
    void note(const std::string& why);

    std::string path_;
    std::string stateDir_;
    std::optional<FileLock> file_;
    std::optional<FileLock> state_;
    pid_t holder_ = 0;
    pid_t stranger_ = 0;
    std::string problem_;
};
