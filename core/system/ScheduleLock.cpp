/*
 * Guards a schedule with two locks: one on the schedule file itself, then one on a file in the
 * state folder named after its path. take() fails only where a lock is held by another; a lock
 * that cannot be tried is passed over, with a note in problem_ for most such failures. A schedule
 * file locked by another user's process does not stop take(), but is remembered in stranger_.
 */
#include "core/system/ScheduleLock.h"

#include "core/system/FilePaths.h"
#include "core/system/Fnv1a.h"
#include "core/system/OwnFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The process that holds the lock on `st`, unless it is another user's.
pid_t holderOfOwn(const struct stat& st, pid_t& stranger) {
    const pid_t pid = FileLock::holderOf(st);
    // An unknown holder or user leaves `stranger` as it was, so the lock counts as held by this
    // user.
    const std::optional<uid_t> user = pid != 0 ? FileLock::userOf(pid) : std::nullopt;
    if (user && *user != geteuid()) {
        stranger = pid;
    }
    return pid;
}

} // namespace

ScheduleLock::ScheduleLock(std::string schedulePath, std::string stateDir)
    : path_(std::move(schedulePath)), stateDir_(std::move(stateDir)) {}

std::string ScheduleLock::lockFileName(const std::string& schedulePath) {
    const std::string resolved = resolvedAsFarAsItExists(schedulePath);
    // The digest covers the whole resolved path, so /a/plan and /b/plan get names of their own,
    // while a link to either shares its target's.
    return nameOf(resolved) + "." + Fnv1a::hexOf(resolved) + ".lock";
}

bool ScheduleLock::take() {
    // An flock still held through an earlier descriptor would refuse the new one, even in the same
    // process.
    release();
    holder_ = 0;
    stranger_ = 0;
    problem_.clear();
    if (takeFile() && takeStateLock()) {
        return true;
    }
    // The file's lock may have been taken before the state lock failed; half a pair is not kept.
    release();
    return false;
}

void ScheduleLock::release() {
    file_.reset();
    state_.reset();
}

void ScheduleLock::note(const std::string& why) {
    problem_ += (problem_.empty() ? "" : "; ") + why;
}

bool ScheduleLock::takeFile() {
    // A file replaced between its opening and its locking is locked anew.
    for (int tries = 0; tries < 100; ++tries) {
        const FileDescriptor fd(open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (!fd || fstat(fd.get(), &st) != 0) {
            // A schedule that does not exist has nothing to lock; the state lock still stands for
            // its path.
            if (errno != ENOENT) {
                note("cannot open " + path_ + ": " + std::strerror(errno));
            }
            return true;
        }
        if (!S_ISREG(st.st_mode)) {
            return true;
        }
        std::optional<FileLock> lock = FileLock::tryLock(fd.get());
        if (!lock) {
            holder_ = holderOfOwn(st, stranger_);
            if (stranger_ != 0) {
                holder_ = 0;
                return true;
            }
            return false;
        }
        struct stat now {};
        // A file renamed over the path would leave this lock on the old inode, where nobody
        // opening the path meets it.
        if (stat(path_.c_str(), &now) == 0 && sameFile(now, st)) {
            file_ = std::move(lock);
            return true;
        }
    }
    return true;
}

bool ScheduleLock::takeStateLock() {
    const OwnFolder folder(stateDir_, true);
    if (!folder.own()) {
        note(folder.refusal());
        return true;
    }
    const std::string name = lockFileName(path_);
    // The file only carries the lock: it is made empty where missing and nothing is written to it.
    const FileDescriptor fd(
        openat(folder.fd(), name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
        note("cannot open " + stateDir_ + name + ": " + std::strerror(errno));
        return true;
    }
    state_ = FileLock::tryLock(fd.get());
    if (!state_) {
        struct stat st {};
        pid_t stranger = 0;
        // Here a stranger's lock refuses too, and its process is reported as the holder.
        holder_ = fstat(fd.get(), &st) == 0 ? holderOfOwn(st, stranger) : 0;
        return false;
    }
    return true;
}
