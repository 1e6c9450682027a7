#include "player/RingFile.h"

#include "player/OpenDiagnosis.h"
#include "player/OpenFailure.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void refuse(const std::string& utf8) {
    throw OpenFailure(utf8);
}

} // namespace

RingFile::RingFile(const std::string& path) {
    // The path is looked at before it is opened, so that no device is ever
    // opened: with some devices opening alone does something.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        refuse(OpenDiagnosis::openFailure(errno));
    }
    if (const auto problem = OpenDiagnosis::checkFile(st)) {
        refuse(*problem);
    }
    // The path may name another file by now: the open does not wait, even on
    // a FIFO, and what it opened is checked again.
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        refuse(OpenDiagnosis::openFailure(errno));
    }
    const std::optional<std::string> problem =
        fstat(fd_, &st) != 0 ? OpenDiagnosis::openFailure(errno) : OpenDiagnosis::checkFile(st);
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
