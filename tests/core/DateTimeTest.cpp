/*
 * Checks the conversion between calendar fields and a date value, and the texts made from such a
 * value. The whole part of a value counts days from 1899-12-30 and the fraction is the time of
 * day. Before that day the fraction still counts forward within its day, so -1.25 is 06:00 on
 * 1899-12-29, not 18:00 on the 28th. The cases sit where this is easy to break: around day 0, at
 * both ends of the years 1 to 9999, and just below a full second or day.
 */
#include "core/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>
#include <tuple>

namespace {

// Tuples compare field by field, and googletest prints their values when they differ.
auto fields(const CivilDateTime& c) {
    return std::tuple(c.year, c.month, c.day, c.hour, c.minute, c.second, c.msec);
}

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// 1900 is no leap year, so January 1 at 2 plus 31 + 28 days puts March 1 at 61; 1600 and 2000 are
// leap years, as 400 divides them.
TEST(DayNumber, CountsDaysFromTheEpoch) {
    const struct {
        int y, m, d;
        std::int64_t days;
    } cases[] = {
        {1899, 12, 30, 0},      {1899, 12, 31, 1},   {1900, 1, 1, 2},         {1900, 3, 1, 61},
        {1899, 12, 29, -1},     {1970, 1, 1, 25569}, {2000, 1, 1, 36526},     {2024, 2, 29, 45351},
        {1600, 2, 29, -109512}, {1, 1, 1, -693593},  {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dayNumber(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
    }
}

struct EncodeCase {
    CivilDateTime civil;
    double value;
};

// 17 digits tell any two doubles apart; the default 6 would show a value just below 1 as 1.
std::ostream& operator<<(std::ostream& os, const EncodeCase& c) {
    return os << std::setprecision(17) << c.value;
}

class EncodeDecode : public testing::TestWithParam<EncodeCase> {};

// The value may differ by a few units in the last place, but decoding must give back every field
// to the millisecond.
TEST_P(EncodeDecode, EncodesAndDecodesBack) {
    const auto& [civil, value] = GetParam();
    EXPECT_DOUBLE_EQ(encodeDateTime(civil), value);
    const auto back = decodeDateTime(encodeDateTime(civil));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(fields(*back), fields(civil));
}

// For a day before the epoch the time is taken away, not added: 18:00 on 1899-12-28 is -2 - 0.75 =
// -2.75. In the 2024-05-10 case, 15:30:45.250 is 55845.25 seconds of the day.
INSTANTIATE_TEST_SUITE_P(
    Dates, EncodeDecode,
    testing::Values(EncodeCase{{1899, 12, 30, 0, 0, 0, 0}, 0.0},
                    EncodeCase{{1899, 12, 30, 6, 0, 0, 0}, 0.25},
                    EncodeCase{{1899, 12, 29, 6, 0, 0, 0}, -1.25},
                    EncodeCase{{1899, 12, 28, 18, 0, 0, 0}, -2.75},
                    EncodeCase{{2024, 2, 29, 12, 0, 0, 0}, 45351.5},
                    EncodeCase{{2024, 2, 29, 23, 59, 59, 999}, 45351 + 86399999.0 / 86400000},
                    EncodeCase{{2024, 5, 10, 15, 30, 45, 250}, 45422 + 55845.25 / 86400},
                    EncodeCase{{1, 1, 1, 0, 0, 0, 0}, -693593.0},
                    EncodeCase{{9999, 12, 31, 12, 0, 0, 0}, 2958465.5}));

struct FormatCase {
    double value;
    const char* dateTime;
    const char* time;
};

std::ostream& operator<<(std::ostream& os, const FormatCase& c) {
    return os << std::setprecision(17) << c.value;
}

class Format : public testing::TestWithParam<FormatCase> {};

// One value goes through both functions, so the time alone must agree with the time in the full
// text.
TEST_P(Format, ShowsBothPatterns) {
    const auto& [value, dateTime, time] = GetParam();
    EXPECT_EQ(formatDateTime(value), dateTime);
    EXPECT_EQ(formatTime(value), time);
}

// Negative values keep their fraction as the time of day of the day they
// truncate to; values that are not a date of the years 1 to 9999 show zeros.
INSTANTIATE_TEST_SUITE_P(OddValues, Format,
                         testing::Values(FormatCase{0.0, "1899-12-30 00:00:00", "00:00:00"},
                                         FormatCase{-0.0, "1899-12-30 00:00:00", "00:00:00"},
                                         FormatCase{-0.25, "1899-12-30 06:00:00", "06:00:00"},
                                         FormatCase{-1.25, "1899-12-29 06:00:00", "06:00:00"},
                                         FormatCase{45351.75, "2024-02-29 18:00:00", "18:00:00"},
                                         FormatCase{std::numeric_limits<double>::denorm_min(),
                                                    "1899-12-30 00:00:00", "00:00:00"},
                                         FormatCase{-693593.0, "0001-01-01 00:00:00", "00:00:00"},
                                         FormatCase{2958465.5, "9999-12-31 12:00:00", "12:00:00"},
                                         FormatCase{-693594.0, "0000-00-00 00:00:00", "00:00:00"},
                                         FormatCase{2958466.0, "0000-00-00 00:00:00", "00:00:00"},
                                         FormatCase{nan, "0000-00-00 00:00:00", "00:00:00"},
                                         FormatCase{inf, "0000-00-00 00:00:00", "00:00:00"},
                                         FormatCase{-inf, "0000-00-00 00:00:00", "00:00:00"},
                                         FormatCase{1e300, "0000-00-00 00:00:00", "00:00:00"},
                                         FormatCase{-1e300, "0000-00-00 00:00:00", "00:00:00"}));

// A time of day rounds to the millisecond before it is split, so 0.9996 s
// carries into the next second, minute, hour and day, and 0.9994 s does not.
INSTANTIATE_TEST_SUITE_P(
    Rounding, Format,
    testing::Values(FormatCase{45351 + 59.9994 / 86400, "2024-02-29 00:00:59", "00:00:59"},
                    FormatCase{45351 + 59.9996 / 86400, "2024-02-29 00:01:00", "00:01:00"},
                    FormatCase{45351 + 3599.9996 / 86400, "2024-02-29 01:00:00", "01:00:00"},
                    FormatCase{45351 + 86399.9994 / 86400, "2024-02-29 23:59:59", "23:59:59"},
                    FormatCase{45351 + 86399.9996 / 86400, "2024-03-01 00:00:00", "00:00:00"},
                    FormatCase{std::nextafter(1.0, 0.0), "1899-12-31 00:00:00", "00:00:00"},
                    FormatCase{-std::nextafter(2.0, 0.0), "1899-12-28 00:00:00", "00:00:00"}));

TEST(DecodeDateTime, NeverGivesAnHourOf24OrASecondOf60) {
    for (const double day : {0.0, 45351.0, 2958464.0, -3.0}) {
        for (int s = 0; s <= 86400; ++s) {
            for (const double off : {-0.0004, 0.0004, -1e-7}) {
                // On a negative day the time lengthens the value away from zero, so it is
                // subtracted.
                const double t = day + (day < 0 ? -1 : 1) * (s + off) / 86400;
                const auto c = decodeDateTime(t);
                // ASSERT stops at the first bad value; EXPECT could report up to about a million
                // of them.
                ASSERT_TRUE(c.has_value()) << t;
                ASSERT_LT(c->hour, 24) << t;
                ASSERT_LT(c->minute, 60) << t;
                ASSERT_LT(c->second, 60) << t;
                ASSERT_LT(c->msec, 1000) << t;
            }
        }
    }
}

// 2958466 is the day after 9999-12-31 and -693594 the day before 0001-01-01. A nan compares false
// with both limits, so a check that only asks whether a value lies beyond them would let it pass.
TEST(DecodeDateTime, IsEmptyForValuesThatAreNoDate) {
    for (const double t : {nan, inf, -inf, 1e300, -1e300, 2958466.0, -693594.0}) {
        EXPECT_FALSE(decodeDateTime(t).has_value()) << t;
    }
}

// The fraction is dropped toward zero, which is the day the value belongs to: -1.25 gives -1,
// where rounding down would give -2, a day too early.
TEST(DateOf, KeepsTheWholeDay) {
    const struct {
        double value, day;
    } cases[] = {{45351.75, 45351}, {45351.0, 45351}, {0.5, 0}, {-1.25, -1}, {-0.25, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(dateOf(c.value), c.day) << c.value;
    }
}

} // namespace
