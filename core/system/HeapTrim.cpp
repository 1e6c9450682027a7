/*
 * Compares the free bytes glibc reports with the threshold before paying for a trim.
 */
#include "core/system/HeapTrim.h"

#include <cstddef>
#include <malloc.h>

namespace {

constexpr std::size_t trimThreshold = 1 << 20;

} // namespace

bool trimHeap() {
    if (mallinfo2().fordblks < trimThreshold) {
        return false;
    }
    malloc_trim(0);
    return true;
}
