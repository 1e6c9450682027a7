/*
 * Wraps system calls on paths and descriptors. Failures that are raised take errno straight after
 * the call; statusAt and removeFile return it instead, while isFile and hasHoles answer false.
 */
#include "core/system/FileAccess.h"

#include "core/system/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

FileDescriptor openFile(const std::string& path, int flags) {
    FileDescriptor fd(open(path.c_str(), flags | O_CLOEXEC));
    if (!fd) {
        throwSystemError(errno, "open");
    }
    return fd;
}

struct stat statusOf(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        throwSystemError(errno, "fstat");
    }
    return st;
}

int statusAt(const std::string& path, struct stat& st) {
    return stat(path.c_str(), &st) == 0 ? 0 : errno;
}

bool isFile(const std::string& path, const struct stat& st) {
    struct stat own {};
    // Device and inode together identify a file, so another hard link to it matches too.
    return lstat(path.c_str(), &own) == 0 && own.st_dev == st.st_dev && own.st_ino == st.st_ino;
}

bool hasHoles(int fd, off_t pos, off_t size) {
    const off_t hole = lseek(fd, pos, SEEK_HOLE);
    // A file's end counts as a hole, so a range without one gives pos + size or more.
    return hole >= 0 && hole < pos + size;
}

void reserveSize(int fd, off_t size) {
    rlimit limit{};
    // A write past this limit sends SIGXFSZ, which by default ends the process, so the size is
    // compared beforehand.
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(size) > limit.rlim_cur) {
        throwSystemError(EFBIG, "write");
    }
    // The reservation leaves the file's length as it is; fallocate refuses a size of 0.
    if (size > 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP) {
        throwSystemError(errno, "fallocate");
    }
}

void truncateTo(int fd, off_t size) {
    if (ftruncate(fd, size) != 0) {
        throwSystemError(errno, "ftruncate");
    }
}

void setModificationTime(int fd, const timespec& when) {
    // The first entry is the access time, which stays unchanged.
    const timespec times[2] = {{0, UTIME_OMIT}, when};
    if (futimens(fd, times) != 0) {
        throwSystemError(errno, "futimens");
    }
}

int removeFile(const std::string& path) {
    return unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}
