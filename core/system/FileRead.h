#pragma once

#include <cstddef>
#include <sys/types.h>

// Reads exactly `size` bytes of the open file `fd` at `pos`, whatever the
// position of its descriptor; false where the file ends before them. A failed
// read is raised as std::system_error.
bool readAt(int fd, char* data, std::size_t size, off_t pos);
