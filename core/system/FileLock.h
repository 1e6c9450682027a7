#pragma once

#include "core/system/FileDescriptor.h"

#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

// An exclusive lock (flock) on a file, held for as long as it lives. The
// lock belongs to a descriptor of its own, so that closing any other
// descriptor of the file, as a load or a save does, leaves it; the kernel
// drops it with the process however that ends.
class FileLock {
public:
    // Locks the file open at `fd` without waiting; nothing where another
    // open file holds a lock on it already. A failure is raised as
    // std::system_error.
    static std::optional<FileLock> tryLock(int fd);

    // The process that holds an exclusive flock on the file of `st`, as the
    // kernel lists it in /proc/locks; 0 where it cannot be told.
    static pid_t holderOf(const struct stat& st);

    // The effective user a process runs as; nothing where it cannot be told
    // (it ended, or this user may not see it).
    static std::optional<uid_t> userOf(pid_t pid);

private:
    explicit FileLock(FileDescriptor fd) : fd_(std::move(fd)) {}

    FileDescriptor fd_;
};
