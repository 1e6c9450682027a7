#include "engine/RingFile.h"

#include "engine/EMCIDeviceError.h"
#include "engine/GstOpenError.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void refuse(const std::string& utf8) {
    throw EMCIDeviceError::fromUtf8(utf8);
}

} // namespace

RingFile::RingFile(const std::string& path) {
    // The path is looked at before it is opened, so that no device is ever
    // opened: with some devices opening alone does something.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        refuse(GstOpenError::openFailure(errno));
    }
    if (const auto problem = GstOpenError::checkFile(st)) {
        refuse(*problem);
    }
    // The path may name another file by now: the open does not wait, even on
    // a FIFO, and what it opened is checked again.
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        refuse(GstOpenError::openFailure(errno));
    }
    const std::optional<std::string> problem =
        fstat(fd_, &st) != 0 ? GstOpenError::openFailure(errno) : GstOpenError::checkFile(st);
    if (problem) {
        close(fd_);
        refuse(*problem);
    }
}

RingFile::~RingFile() {
    close(fd_);
}

std::string RingFile::uri() const {
    return "file:///proc/self/fd/" + std::to_string(fd_);
}
