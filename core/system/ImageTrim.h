#pragma once

#include <cstddef>
#include <sys/mman.h>
#include <vector>

// The pages of the program's own image that the loader maps from its file
// and never writes: its code, its constants and the loader's tables. The
// relocated data and the variables are not among them.
struct ImageSegment {
    void* start;
    std::size_t size;
};
// Found once; none where the loader had to write into the code (text
// relocations), whose pages are then copies of their own and not the file's.
const std::vector<ImageSegment>& readOnlyImage();

// Whether a debugger or another tracer is attached: its breakpoints are
// written into copies of the code's pages, which a trim would throw away.
bool isTraced();

// Hands those pages back to the system's file cache: they leave the
// process's resident memory, and the first use of each brings it back from
// the cache, where it stays unless memory runs short. A program that sleeps
// most of the time so holds only what it touches while it is awake. Inline,
// so that the code that runs after the pages are gone is the caller's alone.
// Nothing is trimmed while the program is traced.
inline void trimImage() {
    if (isTraced()) {
        return;
    }
    for (const ImageSegment& segment : readOnlyImage()) {
        madvise(segment.start, segment.size, MADV_DONTNEED);
    }
}
