/*
 * Checks a folder once, through the descriptor it then keeps, and opens files relative to that
 * descriptor, so a folder later put at the same path is not used by mistake. The constructor
 * raises no error for a folder it cannot use: it leaves the state and a reason. Callers must see
 * own() true before they use fd() or openOwnFile.
 */
#include "core/system/OwnFolder.h"

#include "core/system/FilePaths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

std::string failed(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

} // namespace

bool OwnFolder::ownAndClosed(const struct stat& st, mode_t closedBits) {
    return st.st_uid == geteuid() && (st.st_mode & closedBits) == 0;
}

OwnFolder::OwnFolder(std::string path, bool make, mode_t closedBits) : path_(std::move(path)) {
    if (path_.empty()) {
        // The state is Refused from the start, so an early return needs to set only the reason.
        refusal_ = "no folder: no home";
        return;
    }
    if (make) {
        try {
            makeFolders(path_, 0700);
        } catch (const std::system_error& e) {
            refusal_ = failed("cannot make the folder " + path_, e.code().value());
            return;
        }
    }
    // Without its trailing "/", so that a link in its place is not followed.
    const std::string name = path_.ends_with('/') ? path_.substr(0, path_.size() - 1) : path_;
    fd_ = FileDescriptor(open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!fd_) {
        // Kept before the strings below are built, which may change errno.
        const int err = errno;
        // A folder still missing after it was to be made is refused, not reported as Missing.
        if (err == ENOENT && !make) {
            state_ = State::Missing;
        } else if (err == ELOOP || err == ENOTDIR) {
            refusal_ = "the folder " + path_ + " is a link or no folder";
        } else {
            refusal_ = failed("cannot open the folder " + path_, err);
        }
        return;
    }
    if (fstat(fd_.get(), &st) != 0) {
        refusal_ = failed("cannot read the folder " + path_, errno);
    } else if (!ownAndClosed(st, closedBits)) {
        refusal_ = "the folder " + path_ + " is not this user's alone";
    } else {
        state_ = State::Own;
        return;
    }
    // A refused folder leaves no descriptor to be used.
    fd_.close();
}

FileDescriptor OwnFolder::openOwnFile(const std::string& name, std::string& refusal) const {
    refusal.clear();
    // O_NONBLOCK keeps the open from waiting for a writer where the name is a FIFO; the check for
    // a regular file then turns it down.
    FileDescriptor file(
        openat(fd_.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!file) {
        // With O_NOFOLLOW, a link as the last part fails with ELOOP.
        if (errno == ELOOP) {
            refusal = path_ + name + " is a link";
        } else if (errno != ENOENT) {
            refusal = failed("cannot open " + path_ + name, errno);
        }
        return file;
    }
    if (fstat(file.get(), &st) != 0) {
        refusal = failed("cannot read " + path_ + name, errno);
    } else if (!S_ISREG(st.st_mode)) {
        refusal = path_ + name + " is not a regular file";
    } else if (!ownAndClosed(st)) {
        refusal = path_ + name + " is not this user's alone";
    } else {
        return file;
    }
    file.close();
    return file;
}
