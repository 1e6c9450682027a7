/*
 * Checks the conversion between instants and the wall clock of a time zone: localDateTime turns an
 * instant into local time, and nextInstantAt goes from a local time back to the instant that shows
 * it. Neither takes a zone as an argument, so each test sets one through ScopedTz before it calls
 * them. The two tables set instants around daylight saving switches east and west of Greenwich,
 * and the last two tests look at the final millisecond before midnight.
 */
#include "core/DateTime.h"
#include "tests/support/ScopedTz.h"
#include "tests/support/UtcInstant.h"

#include <gtest/gtest.h>

#include <ctime>
#include <ostream>
#include <string>

namespace {

// POSIX gives the offset as what is added to local time to reach UTC, so CET-1 is an hour ahead of
// it. Summer time starts on the last Sunday of March at the default 02:00 and ends on the last
// Sunday of October at 03:00 summer time; both switches fall at 01:00 UTC.
constexpr const char* Cet = "CET-1CEST,M3.5.0,M10.5.0/3";
// Five hours behind UTC, four in summer. No times are given, so both switches come at 02:00 on the
// local clock: 07:00 UTC in March and 06:00 UTC in November.
constexpr const char* Est = "EST5EDT,M3.2.0,M11.1.0";

struct LocalCase {
    const char* tz;
    timespec instant;
    CivilDateTime local;
};

// GoogleTest prints a failing parameter through this operator.
std::ostream& operator<<(std::ostream& os, const LocalCase& c) {
    return os << c.tz << " at " << c.instant.tv_sec << "." << c.instant.tv_nsec;
}

class LocalDateTime : public testing::TestWithParam<LocalCase> {};

TEST_P(LocalDateTime, GivesTheWallClockOfTheZone) {
    const auto& [tz, instant, local] = GetParam();
    ScopedTz zone(tz);
    // Both sides are days held in a double. Near day 45,000 neighbouring values lie about 0.6
    // microseconds apart and the macro allows four such steps, so a result one millisecond off
    // fails.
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

struct NextCase {
    const char* what;
    const char* tz;
    // The search starts here; no expected instant is earlier than this one.
    timespec from;
    // The wall clock time asked for, which the zone may skip or show twice.
    CivilDateTime local;
    timespec expected;
};

std::ostream& operator<<(std::ostream& os, const NextCase& c) {
    return os << c.what;
}

// For dates of these years a double of seconds resolves about a quarter of a microsecond, far
// finer than the 1e-4 s tolerance of the comparison below.
double seconds(const timespec& ts) {
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

class NextInstant : public testing::TestWithParam<NextCase> {};

TEST_P(NextInstant, IsWhenTheLocalClockFirstReadsTheTime) {
    const NextCase& c = GetParam();
    ScopedTz zone(c.tz);
    EXPECT_NEAR(nextInstantAt(encodeDateTime(c.local), seconds(c.from)), seconds(c.expected), 1e-4);
}

// A time already passed gives `from` itself: 09:00:00.500 UTC reads 11:00 in summer, so asking for
// 10:59 does not wait a day. A skipped time gives the switch: 02:30 on 29 March 2026 is never
// shown, and the answer is 01:00 UTC. For a repeated time `from` decides: 02:50 on 25 October is
// 00:50 UTC when asked at 00:20, but 01:50 UTC when asked at 01:20.
INSTANTIATE_TEST_SUITE_P(DaylightSaving, NextInstant,
                         testing::Values(NextCase{"an hour ahead",
                                                  Cet,
                                                  utc(2026, 6, 1, 9, 0, 0),
                                                  {2026, 6, 1, 12, 0, 0, 250},
                                                  utc(2026, 6, 1, 10, 0, 0, 250)},
                                         NextCase{"already read",
                                                  Cet,
                                                  utc(2026, 6, 1, 9, 0, 0, 500),
                                                  {2026, 6, 1, 10, 59, 0, 0},
                                                  utc(2026, 6, 1, 9, 0, 0, 500)},
                                         NextCase{"skipped: the moment of the change",
                                                  Cet,
                                                  utc(2026, 3, 29, 0, 59, 0),
                                                  {2026, 3, 29, 2, 30, 0, 0},
                                                  utc(2026, 3, 29, 1, 0, 0)},
                                         NextCase{"just after the skipped hour",
                                                  Cet,
                                                  utc(2026, 3, 29, 0, 59, 0),
                                                  {2026, 3, 29, 3, 0, 5, 0},
                                                  utc(2026, 3, 29, 1, 0, 5)},
                                         NextCase{"repeated, first showing",
                                                  Cet,
                                                  utc(2026, 10, 25, 0, 20, 0),
                                                  {2026, 10, 25, 2, 50, 0, 0},
                                                  utc(2026, 10, 25, 0, 50, 0)},
                                         NextCase{"repeated, second showing",
                                                  Cet,
                                                  utc(2026, 10, 25, 1, 20, 0),
                                                  {2026, 10, 25, 2, 50, 0, 0},
                                                  utc(2026, 10, 25, 1, 50, 0)},
                                         NextCase{"repeated, already read in the first showing",
                                                  Cet,
                                                  utc(2026, 10, 25, 0, 20, 0),
                                                  {2026, 10, 25, 2, 10, 0, 0},
                                                  utc(2026, 10, 25, 0, 20, 0)},
                                         NextCase{"after the repeated hour",
                                                  Cet,
                                                  utc(2026, 10, 25, 0, 59, 30),
                                                  {2026, 10, 25, 3, 0, 5, 0},
                                                  utc(2026, 10, 25, 2, 0, 5)},
                                         NextCase{"skipped, west of Greenwich",
                                                  Est,
                                                  utc(2024, 3, 10, 6, 59, 0),
                                                  {2024, 3, 10, 2, 30, 0, 0},
                                                  utc(2024, 3, 10, 7, 0, 0)},
                                         NextCase{"repeated, west of Greenwich",
                                                  Est,
                                                  utc(2024, 11, 3, 5, 0, 0),
                                                  {2024, 11, 3, 1, 30, 0, 0},
                                                  utc(2024, 11, 3, 5, 30, 0)},
                                         NextCase{"midnight a day ahead",
                                                  Est,
                                                  utc(2024, 11, 3, 4, 0, 1),
                                                  {2024, 11, 4, 0, 0, 0, 0},
                                                  utc(2024, 11, 4, 5, 0, 0)}),
                         [](const testing::TestParamInfo<NextCase>& p) {
                             // The descriptions hold spaces and punctuation, which a test name may
                             // not, so the position in the list, counted from 0, names the case.
                             return "Case" + std::to_string(p.index);
                         });

// The two instants are one millisecond apart across midnight, an hour ahead of UTC. A date taken
// from one reading and a time from another could come out nearly a day off here.
TEST(LocalDateTimeAtMidnight, DateAndTimeComeFromOneReading) {
    ScopedTz zone(Cet);
    const TDateTime before = localDateTime(utc(2024, 3, 30, 22, 59, 59, 999));
    const TDateTime after = localDateTime(utc(2024, 3, 30, 23, 0, 0, 0));
    // The milliseconds are cut off, not rounded: 23:59:59.999 must not be shown as the next day.
    EXPECT_EQ(formatDateTime(before), "2024-03-30 23:59:59");
    EXPECT_EQ(formatDateTime(after), "2024-03-31 00:00:00");
    EXPECT_NEAR((after - before) * MSecsPerDay, 1.0, 1e-3);
    EXPECT_EQ(dateOf(after) - dateOf(before), 1.0);
}

TEST(LocalDateTimeAtMidnight, KeepsTheMilliseconds) {
    ScopedTz zone(Est);
    // Summer time is four hours behind UTC, so this is 23:59:59.999 on 31 May. Rounding up by a
    // millisecond would give day 1 and hour 0.
    const auto c = decodeDateTime(localDateTime(utc(2024, 6, 1, 3, 59, 59, 999)));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->day, 31);
    EXPECT_EQ(c->hour, 23);
    EXPECT_EQ(c->msec, 999);
}

} // namespace
