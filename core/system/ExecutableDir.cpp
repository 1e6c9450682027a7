/*
 * Reads the link /proc/self/exe and cuts it after its last slash: /usr/bin/app gives /usr/bin/.
 */
#include "core/system/ExecutableDir.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>
#include <vector>

std::string executableDir() {
    std::vector<char> buf(4096);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) {
            throw std::system_error(errno, std::generic_category(), "/proc/self/exe");
        }
        // readlink cuts a long path short without an error, so a full buffer counts as too small.
        if (static_cast<std::size_t>(n) < buf.size()) {
            std::string path(buf.data(), static_cast<std::size_t>(n));
            return path.substr(0, path.rfind('/') + 1);
        }
        buf.resize(buf.size() * 2);
    }
}
