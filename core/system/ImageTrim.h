#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <sys/mman.h>
#include <unistd.h>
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

// Where the code that calls it goes on after the call.
const void* codeHere();

// madvise at its own address in the C library: a call by its name goes
// through the program's stub for it, which lies in the program's code.
using Madvise = int (*)(void*, std::size_t, int);
Madvise madviseItself();

// Hands those pages back to the system's file cache: they leave the
// process's resident memory, and the first use of each brings it back from
// the cache, where it stays unless memory runs short. A program that sleeps
// most of the time so holds only what it touches while it is awake.
//
// The code that runs after the trim, until the program next sleeps, pages
// back in what it runs, and a page that comes back brings many of its
// neighbours with it. So the pages around each address in `running` stay
// (the caller's own code, from codeHere(), and where its caller goes on),
// the code runs inline in the caller, and madvise is called at its own
// address rather than through the program's stub for it, which lies in the
// code being trimmed (madviseItself). Nothing is trimmed while the program is
// traced.
inline void trimImage(std::initializer_list<const void*> running = {}) {
    if (isTraced()) {
        return;
    }
    const Madvise advise = madviseItself();
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (const ImageSegment& segment : readOnlyImage()) {
        std::uintptr_t from = reinterpret_cast<std::uintptr_t>(segment.start);
        const std::uintptr_t end = from + segment.size;
        while (from < end) {
            // The first span kept that ends after `from`: a page each side.
            std::uintptr_t keep = end;
            std::uintptr_t kept = end;
            for (const void* code : running) {
                const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(code) / page * page;
                if (at + 2 * page > from && at - page < keep) {
                    keep = at - page;
                    kept = at + 2 * page;
                }
            }
            keep = std::max(keep, from);
            if (keep > from) {
                advise(reinterpret_cast<void*>(from), keep - from, MADV_DONTNEED);
            }
            from = std::max(kept, keep);
        }
    }
}
