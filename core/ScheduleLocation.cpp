#include "core/ScheduleLocation.h"

#include "core/system/UserFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

SchedulePlace builtSchedulePlace() {
    return VELMORA_PER_USER_SCHEDULE ? SchedulePlace::PerUser : SchedulePlace::BesideProgram;
}

std::string scheduleLocation(const std::string& executableDir, const EnvironmentLookup& getenv,
                             SchedulePlace place) {
    if (place == SchedulePlace::BesideProgram &&
        (holdsSchedule(executableDir) || mayCreateIn(executableDir))) {
        return executableDir;
    }
    const std::string data = xdgFolder(getenv, "XDG_DATA_HOME", ".local/share");
    return data.empty() ? executableDir : data;
}
