#include "protocol/LineWriter.h"

#include "protocol/DescriptorWait.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// A write that cannot end this process: a pipe whose reader has gone raises
// SIGPIPE in the writing thread, so the signal is held back while it writes
// and taken away again if the write raised it; the write then fails with
// EPIPE. A SIGPIPE that was waiting already is left waiting.
ssize_t writeWithoutSigpipe(int fd, const char* data, std::size_t size) {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    sigset_t pending;
    sigpending(&pending);
    const bool waiting = sigismember(&pending, SIGPIPE) == 1;
    const ssize_t n = ::write(fd, data, size);
    const int error = errno;
    if (n < 0 && error == EPIPE && !waiting) {
        const timespec now{};
        while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return n;
}

} // namespace

bool LineWriter::write(std::string_view line, Deadline deadline) const {
    while (!line.empty() && fd_ >= 0) {
        const ssize_t n = writeWithoutSigpipe(fd_, line.data(), line.size());
        if (n > 0) {
            line.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitForDescriptor(fd_, POLLOUT, deadline)) {
                return false;
            }
        } else if (n == 0 || errno != EINTR) {
            return false;
        }
    }
    return line.empty();
}
