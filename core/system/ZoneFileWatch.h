#pragma once

#include "core/system/FileDescriptor.h"

#include <string>

// What an event loop watches to learn, without ever waking for nothing, that
// the system's time zone may have changed: the name of the zone file made
// anew, renamed onto or removed (a desktop's date and time settings rename a
// new link onto /etc/localtime), the file the name leads to written or
// replaced, and any change of the mounts, which is all a file mounted over
// the zone file shows.
class ZoneFileWatch {
public:
    explicit ZoneFileWatch(std::string path = "/etc/localtime");
    ZoneFileWatch(const ZoneFileWatch&) = delete;
    ZoneFileWatch& operator=(const ZoneFileWatch&) = delete;

    // Turns readable when the name or its file changes; -1 where nothing can
    // watch them.
    int fileFd() const { return changes_.get(); }
    // Shows an exceptional condition (POLLPRI) when a mount changes; -1 where
    // the mounts cannot be watched.
    int mountFd() const { return mounts_.get(); }
    // Watches the file the name leads to now, and takes what the file
    // descriptor has told.
    void take();

private:
    void watchTarget();

    std::string path_;
    FileDescriptor changes_;
    FileDescriptor mounts_;
    int target_ = -1;
};
