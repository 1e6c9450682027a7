/*
 * Repeats the system call until no byte is left, since one call may take fewer bytes than asked.
 */
#include "core/system/DescriptorSink.h"

#include "core/system/SystemError.h"

#include <cerrno>
#include <unistd.h>

void DescriptorSink::write(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            // A signal came before any byte was taken, so the same range is tried again.
            if (errno == EINTR) {
                continue;
            }
            throwSystemError(errno, "write");
        }
        if (n == 0) {
            throwSystemError(ENOSPC, "write");
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}
