#pragma once

#include "core/system/FileDescriptor.h"

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// A folder of this user's own, held open so that what is found in it is
// found in the very folder that was checked: a directory, not a link to one,
// owned by the effective user, in which nobody else may write (nor, where
// asked, even look). The files read from it are checked the same way.
class OwnFolder {
public:
    enum class State {
        Own,     // checked and open
        Missing, // there is none, and none was to be made
        Refused, // another's, open to others, a link, or not to be opened or made
    };

    // The mode bits that nobody but the folder's user may have: writing, or
    // everything.
    static constexpr mode_t othersMayNotWrite = 022;
    static constexpr mode_t othersMayNotEnter = 077;

    // Opens `path` (with its trailing "/"). Where it is missing and `make`
    // says so, it is made first, with every missing folder above it, each
    // with mode 0700.
    OwnFolder(std::string path, bool make, mode_t closedBits = othersMayNotWrite);

    State state() const { return state_; }
    bool own() const { return state_ == State::Own; }
    // Why the folder was refused, in a few English words naming it.
    const std::string& refusal() const { return refusal_; }
    const std::string& path() const { return path_; }
    int fd() const { return fd_.get(); }

    // Opens the file `name` in the folder for reading, without following a
    // link in its place, and only when it is a regular file of this user's
    // that nobody else may write. Where there is no such name, an empty
    // descriptor and an empty `refusal`; where there is a file that is not
    // taken, an empty descriptor and `refusal` says why.
    FileDescriptor openOwnFile(const std::string& name, std::string& refusal) const;

    // Whether `st` is of something this user owns and nobody else may change.
    static bool ownAndClosed(const struct stat& st, mode_t closedBits = othersMayNotWrite);

private:
    std::string path_;
    FileDescriptor fd_{-1};
    State state_ = State::Refused;
    std::string refusal_;
};
