#include "tests/support/OpenFiles.h"

#include <iterator>

namespace fs = std::filesystem;

bool isOpen(const fs::path& file) {
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code err;
        if (fs::read_symlink(fd.path(), err) == file) {
            return true;
        }
    }
    return false;
}

std::size_t openDescriptorCount() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}
