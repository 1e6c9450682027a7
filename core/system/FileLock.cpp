/*
 * Takes an exclusive flock without waiting, and reads from /proc which process holds such a lock
 * on a file and which user a process runs as.
 */
#include "core/system/FileLock.h"

#include "core/system/SystemError.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/sysmacros.h>

std::optional<FileLock> FileLock::tryLock(int fd) {
    // The duplicate shares its open file description, and so the lock, with fd: closing one of
    // them does not release the lock while the other is open.
    FileDescriptor own(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!own) {
        throwSystemError(errno, "dup");
    }
    while (flock(own.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return std::nullopt;
        }
        if (errno != EINTR) {
            throwSystemError(errno, "flock");
        }
    }
    return FileLock(std::move(own));
}

pid_t FileLock::holderOf(const struct stat& st) {
    // Each line: "N: FLOCK  ADVISORY  WRITE PID MAJOR:MINOR:INODE START END",
    // the device in hexadecimal; a process waiting for the lock has "->"
    // before its type.
    std::ifstream locks("/proc/locks");
    // Device 8:1 and inode 1234 give "08:01:1234".
    char file[64];
    std::snprintf(file, sizeof file, "%02x:%02x:%" PRIuMAX, major(st.st_dev), minor(st.st_dev),
                  static_cast<std::uintmax_t>(st.st_ino));
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, advisory, access, where;
        pid_t pid = 0;
        // In a waiting process's line "->" lands in kind and WRITE where the pid is read, so the
        // extraction fails and the line is passed over.
        if (fields >> number >> kind >> advisory >> access >> pid >> where && kind == "FLOCK" &&
            access == "WRITE" && where == file) {
            return pid;
        }
    }
    // Also the answer when /proc/locks cannot be read.
    return 0;
}

std::optional<uid_t> FileLock::userOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Uid:")) {
            // The real id comes first and has to be read to reach the effective one.
            std::istringstream ids(line.substr(4));
            uid_t real = 0;
            uid_t effective = 0;
            if (ids >> real >> effective) {
                return effective;
            }
        }
    }
    // A process that has ended has no status file, so it gives no user.
    return std::nullopt;
}
