#include "core/DateTime.h"
#include "tests/support/ScopedTz.h"
#include "tests/support/UtcInstant.h"

#include <gtest/gtest.h>

#include <ctime>
#include <ostream>

namespace {

constexpr const char* Cet = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr const char* Est = "EST5EDT,M3.2.0,M11.1.0";

struct LocalCase {
    const char* tz;
    timespec instant;
    CivilDateTime local;
};

std::ostream& operator<<(std::ostream& os, const LocalCase& c) {
    return os << c.tz << " at " << c.instant.tv_sec << "." << c.instant.tv_nsec;
}

class LocalDateTime : public testing::TestWithParam<LocalCase> {};

TEST_P(LocalDateTime, GivesTheWallClockOfTheZone) {
    const auto& [tz, instant, local] = GetParam();
    ScopedTz zone(tz);
    EXPECT_DOUBLE_EQ(localDateTime(instant), encodeDateTime(local));
}

// The instants just before and at each switch of daylight saving time.
INSTANTIATE_TEST_SUITE_P(
    DaylightSaving, LocalDateTime,
    testing::Values(LocalCase{"UTC0", utc(1970, 1, 1, 0, 0, 0), {1970, 1, 1, 0, 0, 0, 0}},
                    LocalCase{Cet, utc(2024, 3, 31, 0, 59, 59, 999), {2024, 3, 31, 1, 59, 59, 999}},
                    LocalCase{Cet, utc(2024, 3, 31, 1, 0, 0), {2024, 3, 31, 3, 0, 0, 0}},
                    LocalCase{
                        Cet, utc(2024, 10, 27, 0, 59, 59, 999), {2024, 10, 27, 2, 59, 59, 999}},
                    LocalCase{Cet, utc(2024, 10, 27, 1, 0, 0), {2024, 10, 27, 2, 0, 0, 0}},
                    LocalCase{Est, utc(2024, 3, 10, 6, 59, 59, 999), {2024, 3, 10, 1, 59, 59, 999}},
                    LocalCase{Est, utc(2024, 3, 10, 7, 0, 0), {2024, 3, 10, 3, 0, 0, 0}},
                    LocalCase{Est, utc(2024, 11, 3, 5, 59, 59, 999), {2024, 11, 3, 1, 59, 59, 999}},
                    LocalCase{Est, utc(2024, 11, 3, 6, 0, 0), {2024, 11, 3, 1, 0, 0, 0}}));

TEST(LocalDateTimeAtMidnight, DateAndTimeComeFromOneReading) {
    ScopedTz zone(Cet);
    const TDateTime before = localDateTime(utc(2024, 3, 30, 22, 59, 59, 999));
    const TDateTime after = localDateTime(utc(2024, 3, 30, 23, 0, 0, 0));
    EXPECT_EQ(formatDateTime(before), "2024-03-30 23:59:59");
    EXPECT_EQ(formatDateTime(after), "2024-03-31 00:00:00");
    EXPECT_NEAR((after - before) * MSecsPerDay, 1.0, 1e-3);
    EXPECT_EQ(dateOf(after) - dateOf(before), 1.0);
}

TEST(LocalDateTimeAtMidnight, KeepsTheMilliseconds) {
    ScopedTz zone(Est);
    const auto c = decodeDateTime(localDateTime(utc(2024, 6, 1, 3, 59, 59, 999)));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->day, 31);
    EXPECT_EQ(c->hour, 23);
    EXPECT_EQ(c->msec, 999);
}

} // namespace
