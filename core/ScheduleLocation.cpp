#include "core/ScheduleLocation.h"

#include "core/system/UserFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether this process, with its effective user and groups, may create a
// file in `dir`; a read-only file system counts as no.
bool mayCreateIn(const std::string& dir) {
    return faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Whether `dir` is the effective user's to keep the schedule in: the folder
// is theirs, and so is its bs.dat (a link counts by its own owner, as the one
// who placed it); without a bs.dat, they may create one there. Another
// user's schedule, or a folder shared by every user of an install, is never
// taken over.
bool ownFolder(const std::string& dir) {
    const uid_t self = geteuid();
    struct stat folder {};
    if (stat(dir.c_str(), &folder) != 0 || folder.st_uid != self) {
        return false;
    }
    struct stat file {};
    if (lstat((dir + "bs.dat").c_str(), &file) == 0) {
        return file.st_uid == self;
    }
    return mayCreateIn(dir);
}

} // namespace

SchedulePlace builtSchedulePlace() {
    return VELMORA_PER_USER_SCHEDULE ? SchedulePlace::PerUser : SchedulePlace::BesideProgram;
}

std::string scheduleLocation(const std::string& executableDir, const EnvironmentLookup& getenv,
                             SchedulePlace place) {
    if (place == SchedulePlace::BesideProgram && ownFolder(executableDir)) {
        return executableDir;
    }
    const std::string data = xdgFolder(getenv, "XDG_DATA_HOME", ".local/share");
    return data.empty() ? executableDir : data;
}

bool holdsSchedule(const std::string& dir) {
    struct stat st {};
    return lstat((dir + "bs.dat").c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}
