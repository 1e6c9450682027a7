#pragma once

#include "core/system/SystemError.h"

#include <cerrno>
#include <unistd.h>

// Owns a file descriptor and closes it once.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            close();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }

    explicit operator bool() const { return fd_ >= 0; }
    int get() const { return fd_; }

    // Closes now and returns close()'s result; later calls do nothing.
    int close() {
        if (fd_ < 0) {
            return 0;
        }
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

    // Closes now; a failure is raised as std::system_error.
    void closeChecked() {
        if (close() != 0) {
            throwSystemError(errno, "close");
        }
    }

    // Makes the open file durable and closes it; a failure of either is
    // raised as std::system_error.
    void syncAndClose() {
        if (fsync(fd_) != 0) {
            throwSystemError(errno, "fsync");
        }
        closeChecked();
    }

private:
    int fd_;
};
