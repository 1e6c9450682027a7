#pragma once

#include "core/system/ImageTrim.h"

#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

// How many pages of the program's read-only image (readOnlyImage) the page
// table maps now: what the process holds, whatever the file cache holds.
inline std::size_t mappedImagePages() {
    const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::size_t mapped = 0;
    for (const ImageSegment& s : readOnlyImage()) {
        const auto first = reinterpret_cast<std::uintptr_t>(s.start) / page;
        for (std::uintptr_t p = first; p < first + s.size / page; ++p) {
            std::uint64_t entry = 0;
            if (pread(pagemap, &entry, sizeof entry, static_cast<off_t>(p * sizeof entry)) ==
                    sizeof entry &&
                (entry >> 63) != 0) {
                ++mapped;
            }
        }
    }
    close(pagemap);
    return mapped;
}

// Reads a byte of every page of the read-only image, so that all of it is
// mapped; their sum. Those bytes lie wherever the pages start, inside an
// object or between two, which AddressSanitizer is told to let be.
__attribute__((no_sanitize_address)) inline unsigned touchImage() {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    unsigned sum = 0;
    for (const ImageSegment& s : readOnlyImage()) {
        for (std::size_t at = 0; at < s.size; at += page) {
            sum += static_cast<const volatile unsigned char*>(s.start)[at];
        }
    }
    return sum;
}

// Whether the page table maps the page of `address` now.
inline bool isMapped(const void* address) {
    const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::uint64_t entry = 0;
    const auto at = reinterpret_cast<std::uintptr_t>(address) / page;
    const bool read =
        pread(pagemap, &entry, sizeof entry, static_cast<off_t>(at * sizeof entry)) == sizeof entry;
    close(pagemap);
    return read && (entry >> 63) != 0;
}
