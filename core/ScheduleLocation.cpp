#include "core/ScheduleLocation.h"

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool isAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

std::string withSlash(std::string dir) {
    if (!dir.ends_with('/')) {
        dir += '/';
    }
    return dir;
}

// The home of the user whose files the program creates, from the password
// database; empty when it has no absolute one.
std::string passwordHome() {
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int rc = 0;
    while ((rc = getpwuid_r(geteuid(), &entry, buf.data(), buf.size(), &found)) == ERANGE) {
        buf.resize(buf.size() * 2);
    }
    if (rc != 0 || found == nullptr || !isAbsolute(found->pw_dir)) {
        return {};
    }
    return found->pw_dir;
}

bool holdsSchedule(const std::string& dir) {
    struct stat st {};
    return lstat((dir + "bs.dat").c_str(), &st) == 0;
}

// Whether this process, with its effective user and groups, may create a
// file in `dir`; a read-only file system counts as no.
bool mayCreateIn(const std::string& dir) {
    return faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace

std::string scheduleLocation(const std::string& executableDir, const EnvironmentLookup& getenv) {
    if (holdsSchedule(executableDir) || mayCreateIn(executableDir)) {
        return executableDir;
    }
    if (const char* data = getenv("XDG_DATA_HOME"); isAbsolute(data)) {
        return withSlash(data) + "velmora/";
    }
    const char* home = getenv("HOME");
    const std::string base = isAbsolute(home) ? std::string(home) : passwordHome();
    if (base.empty()) {
        return executableDir;
    }
    return withSlash(base) + ".local/share/velmora/";
}
