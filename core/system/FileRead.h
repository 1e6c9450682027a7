#pragma once

#include <cstddef>
#include <stdexcept>
#include <sys/types.h>

// Reads of open files: at a place, whatever the position of their
// descriptor, or on from that position. A failed call is raised as
// std::system_error.

// A file that ends before the bytes that had to be read from it: it was cut
// short meanwhile.
class ShortRead : public std::runtime_error {
public:
    ShortRead() : std::runtime_error("the file ends before the bytes to read") {}
};

// Reads exactly `size` bytes of the open file `fd` at `pos`; false where the
// file ends before them.
bool readAt(int fd, char* data, std::size_t size, off_t pos);

// The same for bytes that must be there: a file that ends before them raises
// ShortRead.
void readWholeAt(int fd, char* data, std::size_t size, off_t pos);

// Reads exactly `size` bytes of the open file `fd` from its position on,
// counting in `got` the bytes read so far, also when it raises: a file that
// ends before them raises ShortRead.
void readWhole(int fd, char* data, std::size_t size, std::size_t& got);

// Moves the position of the open file `fd` to `pos`.
void seekTo(int fd, off_t pos);
