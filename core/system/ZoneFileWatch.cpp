#include "core/system/ZoneFileWatch.h"

#include "core/system/FilePaths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

ZoneFileWatch::ZoneFileWatch(std::string path)
    : path_(std::move(path)), changes_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      mounts_(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) {
    if (!changes_) {
        return;
    }
    const std::string folder = folderOf(path_);
    inotify_add_watch(changes_.get(), folder.c_str(),
                      IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR);
    watchTarget();
}

void ZoneFileWatch::take() {
    if (!changes_) {
        return;
    }
    // Watched anew first: the end of the old file's watch is told as an
    // event too, and goes with the others.
    watchTarget();
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t n = read(changes_.get(), events, sizeof events);
        if (n <= 0 && !(n < 0 && errno == EINTR)) {
            break;
        }
    }
}

void ZoneFileWatch::watchTarget() {
    // Through the link, to the zone file itself. The same file keeps its
    // watch; another one takes the place of the old one.
    const int target = inotify_add_watch(
        changes_.get(), path_.c_str(), IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
    if (target != target_ && target_ >= 0) {
        inotify_rm_watch(changes_.get(), target_);
    }
    target_ = target;
}
