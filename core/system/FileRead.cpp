/*
 * Loops over read and pread until the asked size is reached, since either may return fewer bytes
 * or be interrupted by a signal.
 */
#include "core/system/FileRead.h"

#include "core/system/SystemError.h"

#include <cerrno>
#include <unistd.h>

bool readAt(int fd, char* data, std::size_t size, off_t pos) {
    while (size > 0) {
        const ssize_t n = pread(fd, data, size, pos);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throwSystemError(errno, "pread");
        }
        // With 6 bytes left of 10 asked for, the first pread gives 6 and the next 0: false, with
        // those 6 already in `data`.
        if (n == 0) {
            return false;
        }
        data += n;
        pos += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void readWholeAt(int fd, char* data, std::size_t size, off_t pos) {
    if (!readAt(fd, data, size, pos)) {
        throw ShortRead();
    }
}

void readWhole(int fd, char* data, std::size_t size, std::size_t& got) {
    got = 0;
    while (got < size) {
        const ssize_t n = read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throwSystemError(errno, "read");
        }
        if (n == 0) {
            throw ShortRead();
        }
        // Counted after each read, so `got` is right even when a later one raises.
        got += static_cast<std::size_t>(n);
    }
}

void seekTo(int fd, off_t pos) {
    if (lseek(fd, pos, SEEK_SET) < 0) {
        throwSystemError(errno, "lseek");
    }
}
