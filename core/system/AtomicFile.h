#pragma once

#include "core/system/FileDescriptor.h"
#include "core/system/SystemError.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <sys/stat.h>

// Replaces a file in one step. The new content goes to a temporary file
// beside the old one, named after it with ".saving." and six random letters;
// `commit` makes it durable and renames it over the old one, so that until
// then the old file is as it was. A replacement dropped before its commit, or
// whose commit fails, removes its temporary file. Failures are raised as
// std::system_error.
class AtomicFile {
public:
    // Creates the temporary file beside `target`, a path whose links the
    // caller has followed. Where the folder takes no new file, nothing is
    // created and error() tells why.
    explicit AtomicFile(std::string target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The errno of a failed creation; 0 once the temporary file is open.
    int error() const { return error_; }
    // Whether the creation failed because the folder takes no new file: it
    // may not be written, or lies on a file system mounted read-only.
    bool folderTakesNoNewFile() const { return error_ == EACCES || error_ == EROFS; }
    // Raises a failed creation as std::system_error.
    void requireOpen() const {
        if (error_ != 0) {
            throwSystemError(error_, "mkostemp");
        }
    }
    // The temporary file, open for writing.
    int fd() const { return fd_.get(); }

    // Gives the new file `mode` and, where `owner` is given, that file's user
    // and group, makes it durable, renames it over the target and makes the
    // rename durable as far as the system lets it. An owner that cannot be
    // given back, or a rename that cannot be made durable, is noticed (see
    // FailureNotice.h) and the commit goes on.
    void commit(mode_t mode, const struct stat* owner);

    // Makes `target` a hard link to `file` in one step: a link under a
    // temporary name, renamed over the target. False where the file system
    // allows no further link to `file`.
    static bool linkOver(const std::string& file, const std::string& target);

    // Whether `name` is a temporary file that a replacement of `file` (both
    // names without their folder) leaves behind when it never finishes.
    static bool isTemporaryName(std::string_view name, std::string_view file);

private:
    std::string target_;
    std::string temp_;
    FileDescriptor fd_;
    int error_;
    bool committed_ = false;
};
