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
