/*
 * Checks that rowImage marks an entry as pending only when its time is later than now, and that
 * the two images keep their numbers.
 */
#include "core/RowImage.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Times count days, so a millisecond is this fraction of one.
constexpr double OneMs = 1.0 / MSecsPerDay;
// Half a second past noon, so that the time of day takes part in the comparison.
constexpr TDateTime Now = 45351 + 43200.5 / 86400;

struct RowImageCase {
    const char* name;
    TDateTime time;
    RowImage image;
};

std::ostream& operator<<(std::ostream& os, const RowImageCase& c) {
    return os << c.name;
}

class RowImageRule : public testing::TestWithParam<RowImageCase> {};

TEST_P(RowImageRule, PicksPastOrPending) {
    EXPECT_EQ(rowImage(GetParam().time, Now), GetParam().image);
}

// The names become test names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(Times, RowImageRule,
                         testing::Values(RowImageCase{"EqualToNowIsPast", Now, ImagePast},
                                         RowImageCase{"OneMsLaterIsPending", Now + OneMs,
                                                      ImagePending},
                                         RowImageCase{"OneMsEarlierIsPast", Now - OneMs, ImagePast},
                                         RowImageCase{"ZeroEntryIsPast", 0.0, ImagePast},
                                         RowImageCase{"TomorrowIsPending", Now + 1, ImagePending},
                                         RowImageCase{"YesterdayIsPast", Now - 1, ImagePast}),
                         [](const auto& p) { return p.param.name; });

// The cases above compare by name and would still pass with the two numbers swapped.
TEST(RowImage, ImageNumbersAreThoseOfTheImageList) {
    EXPECT_EQ(static_cast<int>(ImagePast), 0);
    EXPECT_EQ(static_cast<int>(ImagePending), 1);
}

} // namespace
