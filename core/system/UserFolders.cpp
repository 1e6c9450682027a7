/*
 * Finds the user's folders from the environment, with the password database behind it:
 * stateLocation() goes through xdgFolder(), which turns to userHome() when its variable is unset
 * or relative, and an empty home comes out as an empty result.
 */
#include "core/system/UserFolders.h"

#include <cerrno>
#include <pwd.h>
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

std::string passwordHome() {
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int rc = 0;
    // ERANGE means the entry's strings did not fit, so the buffer doubles and the lookup runs
    // again. The strings of `entry` lie in `buf`, so the home must be copied out before this
    // returns.
    while ((rc = getpwuid_r(geteuid(), &entry, buf.data(), buf.size(), &found)) == ERANGE) {
        buf.resize(buf.size() * 2);
    }
    if (rc != 0 || found == nullptr || !isAbsolute(found->pw_dir)) {
        return {};
    }
    return found->pw_dir;
}

} // namespace

std::string userHome(const EnvironmentLookup& getenv) {
    const char* home = getenv("HOME");
    const std::string base = isAbsolute(home) ? std::string(home) : passwordHome();
    return base.empty() ? base : withSlash(base);
}

std::string xdgFolder(const EnvironmentLookup& getenv, const char* variable, const char* fallback) {
    if (const char* base = getenv(variable); isAbsolute(base)) {
        return withSlash(base) + "velmora/";
    }
    const std::string home = userHome(getenv);
    return home.empty() ? home : home + fallback + "/velmora/";
}

std::string stateLocation(const EnvironmentLookup& getenv) {
    return xdgFolder(getenv, "XDG_STATE_HOME", ".local/state");
}
