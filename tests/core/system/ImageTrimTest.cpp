/*
 * Checks that the read-only parts of the running program are found and that trimming them lowers
 * the count of mapped pages while the program runs on. Each trim is measured between two counts,
 * after touchImage has set the starting point, and a second touchImage must give the same result
 * as the first.
 */
#include "core/system/ImageTrim.h"
#include "tests/support/MappedPages.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Not const and with a nonzero start value, so it lies in writable data, which a trim must leave
// as it is.
int globalVariable = 1;

TEST(ImageTrim, FindsTheProgramsCodeAndConstantsButNotItsVariables) {
    const auto within = [](const void* p) {
        const auto a = reinterpret_cast<std::uintptr_t>(p);
        for (const ImageSegment& s : readOnlyImage()) {
            const auto start = reinterpret_cast<std::uintptr_t>(s.start);
            if (a >= start && a < start + s.size) {
                return true;
            }
        }
        return false;
    };
    static const char constant[] = "a constant of this program, long enough to fill its own page";
    EXPECT_TRUE(within(reinterpret_cast<const void*>(&mappedImagePages)));
    EXPECT_TRUE(within(constant));
    EXPECT_FALSE(within(&globalVariable));
}

TEST(ImageTrim, GivesTheImagesPagesBackAndTheProgramRunsOn) {
    ASSERT_FALSE(isTraced()) << "run without a debugger";
    const unsigned bytes = touchImage();
    const std::size_t before = mappedImagePages();
    trimImage();
    const std::size_t after = mappedImagePages();
    // What this test runs after the trim comes back, and little else.
    EXPECT_LT(after, before / 2) << after << " of " << before << " pages still mapped";
    EXPECT_EQ(globalVariable, 1);
    EXPECT_EQ(touchImage(), bytes);
    EXPECT_EQ(mappedImagePages(), before);
}

// Constants of 32 pages, aligned so that the pages read around them fall
// apart from the kept ones in the middle.
alignas(1 << 16) const unsigned char constants[32 * 4096] = {1};

TEST(ImageTrim, LeavesThePagesAroundWhatRunsOn) {
    ASSERT_FALSE(isTraced()) << "run without a debugger";
    ASSERT_EQ(sysconf(_SC_PAGESIZE), 4096);
    touchImage();
    const std::size_t before = mappedImagePages();
    // The start of page 16 of 32, so the neighbours checked on both sides still belong to the
    // array.
    const unsigned char* kept = constants + 16 * 4096;
    trimImage({codeHere(), kept});
    EXPECT_TRUE(isMapped(kept - 4096));
    EXPECT_TRUE(isMapped(kept));
    EXPECT_TRUE(isMapped(kept + 4096));
    EXPECT_LT(mappedImagePages(), before / 2);
}

} // namespace
