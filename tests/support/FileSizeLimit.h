#pragma once

#include <cerrno>
#include <csignal>
#include <exception>
#include <sys/resource.h>
#include <system_error>

// Limits the size of the files this process may write for the scope. The
// signal for a write over the limit is ignored, so the write fails with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        if (sigaction(SIGXFSZ, &ignore, &oldAction_) != 0 || getrlimit(RLIMIT_FSIZE, &old_) != 0) {
            throw std::system_error(errno, std::generic_category(), "RLIMIT_FSIZE");
        }
        const rlimit limit{bytes, old_.rlim_max};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            throw std::system_error(errno, std::generic_category(), "setrlimit");
        }
    }
    ~FileSizeLimit() {
        if (setrlimit(RLIMIT_FSIZE, &old_) != 0 || sigaction(SIGXFSZ, &oldAction_, nullptr) != 0) {
            std::terminate();
        }
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    struct sigaction oldAction_ {};
};
