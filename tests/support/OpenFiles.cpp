/*
 * Answers both questions by walking a process's /proc fd folder, where each entry is a symbolic
 * link to what a descriptor holds.
 */
#include "tests/support/OpenFiles.h"

#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path descriptors(pid_t pid) {
    return pid == 0 ? fs::path("/proc/self/fd") : fs::path("/proc") / std::to_string(pid) / "fd";
}

} // namespace

// The comparison is textual, so `file` must be the absolute path, with symbolic links resolved.
bool isOpen(const fs::path& file, pid_t pid) {
    for (const auto& fd : fs::directory_iterator(descriptors(pid))) {
        std::error_code err;
        if (fs::read_symlink(fd.path(), err) == file) {
            return true;
        }
    }
    return false;
}

std::size_t openDescriptorCount(pid_t pid) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(descriptors(pid)), {}));
}
