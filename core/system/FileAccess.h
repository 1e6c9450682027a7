#pragma once

#include "core/system/FileDescriptor.h"

#include <ctime>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// Files opened, asked after and changed, by their path or an open
// descriptor. A failed system call is raised as std::system_error, named
// after the call, unless a function says otherwise.

// Opens `path` with `flags` (open(2)'s), close-on-exec.
FileDescriptor openFile(const std::string& path, int flags);

// The status of the open file `fd`.
struct stat statusOf(int fd);

// The status of what `path` names, links followed, in `st`: 0, or the errno
// of the failure, which is not raised.
int statusAt(const std::string& path, struct stat& st);

// Whether `path` itself, not a link's target, is the file whose status `st` is.
bool isFile(const std::string& path, const struct stat& st);

// Whether the `size` bytes of the open file `fd` at `pos` have a hole, a
// range that no write gave data.
bool hasHoles(int fd, off_t pos, off_t size);

// Makes sure that the regular file open at `fd` may be `size` bytes long
// before a byte of it is written: within the file size limit (EFBIG), and
// with its disk space reserved where the file system can reserve it.
void reserveSize(int fd, off_t size);

// Cuts or extends the open file `fd` to `size` bytes.
void truncateTo(int fd, off_t size);

// Gives the open file `fd` the modification time `when`.
void setModificationTime(int fd, const timespec& when);

// Removes the file `path` names: 0 where it is gone or was never there, the
// errno of the failure otherwise, which is not raised.
int removeFile(const std::string& path);
