#pragma once

#include "core/system/ByteSink.h"

#include <sys/types.h>

// Bytes moved and compared between open files, whatever the position of
// their descriptors. A failed system call is raised as std::system_error, a
// file that ends before the bytes to move as ShortRead (FileRead.h).

// Writes the `size` bytes of `from` at `pos` to `out`, 64 KiB at a time.
void copyRange(int from, off_t pos, off_t size, ByteSink& out);

// Copies the `size` bytes of `from` into the empty `to`, leaving its holes
// as holes, so that a sparse file costs no more disk than it has data.
void copySparse(int from, int to, off_t size);

// Whether the `size` bytes of `a` at `posA` are those of `b` at `posB`.
bool sameRanges(int a, off_t posA, int b, off_t posB, off_t size);

// Whether the file `file` holds just the `size` bytes of `other` at `pos`.
bool holdsRange(int file, int other, off_t pos, off_t size);
