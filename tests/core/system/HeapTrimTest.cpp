#include "core/system/HeapTrim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// The pages of the process that are in memory.
long residentPages() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident;
}

// Blocks of 64 KiB, each kept apart from the next by a small one that stays,
// so that freeing the large ones leaves their pages free inside the heap,
// where freeing alone gives nothing back.
TEST(HeapTrim, GivesTheFreePagesInsideTheHeapBack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps a heap of its own";
#endif
    constexpr int blocks = 256;
    constexpr std::size_t blockSize = 64 << 10;
    std::vector<std::unique_ptr<char[]>> large;
    std::vector<std::unique_ptr<char[]>> small;
    for (int i = 0; i < blocks; ++i) {
        large.emplace_back(new char[blockSize]);
        std::memset(large.back().get(), 1, blockSize);
        small.emplace_back(new char[64]);
    }
    large.clear();
    const long before = residentPages();
    EXPECT_TRUE(trimHeap());
    const long given = before - residentPages();
    EXPECT_GT(given * sysconf(_SC_PAGESIZE), static_cast<long>(blocks * blockSize / 2));
}

} // namespace
