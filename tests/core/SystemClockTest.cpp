#include "core/SystemClock.h"

#include "core/system/LocalZone.h"
#include "tests/support/PrivateEtc.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace {

TDateTime readLocal() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return localDateTime(ts);
}

// A tolerance far below a millisecond, for the rounding of the sum.
constexpr double Ulps = 1e-9;

TEST(SystemClock, ReadsTheLocalDateAndTimeBetweenTwoReadings) {
    const SystemClock clock;
    for (int i = 0; i < 1000; ++i) {
        const TDateTime before = readLocal();
        const TDateTime now = clock.now();
        const TDateTime after = readLocal();
        ASSERT_GE(now, before - Ulps);
        ASSERT_LE(now, after + Ulps);
    }
}

// The wait until a local time is real time: with no change of zone or of
// daylight-saving time in between, the difference of the two local times.
TEST(SystemClock, WaitsInRealSecondsUntilALocalTime) {
    const SystemClock clock;
    const TDateTime now = clock.now();
    const double wait = clock.secondsUntil(now + 30 / SecsPerDay);
    EXPECT_GT(wait, 29.0);
    EXPECT_LE(wait, 30.0 + 1e-6);
    EXPECT_EQ(clock.secondsUntil(now - 1 / SecsPerDay), 0.0);
}

// A zone read again counts from the next reading on, though that lies in
// the same second as the last one, whose conversion the clock keeps.
TEST(SystemClock, ReadsTheZoneReadAgainAtOnce) {
    const TempDir etc;
    const std::string name = etc.file("localtime");
    const int code = runWithPrivateEtc(etc.path().string(), [&] {
        ChildChecks check;
        unsetenv("TZ");
        std::filesystem::create_symlink("/usr/share/zoneinfo/Europe/London", name);
        check(reloadLocalZone(), "London's zone is read");
        const SystemClock clock;
        timespec ts{};
        do {
            clock_gettime(CLOCK_REALTIME, &ts);
        } while (ts.tv_nsec > 500'000'000);
        const TDateTime london = clock.now();
        std::filesystem::create_symlink("/usr/share/zoneinfo/Europe/Berlin", name + ".new");
        std::filesystem::rename(name + ".new", name);
        check(reloadLocalZone(), "Berlin's zone is read");
        const double ahead = (clock.now() - london) * SecsPerDay;
        check(ahead > 3599 && ahead < 3601, "Berlin's clock reads an hour ahead of London's");
        return check.failed();
    });
    if (code == NoMountNamespace) {
        GTEST_SKIP() << "no mount namespace of the test's own (not root)";
    }
    EXPECT_EQ(code, 0);
}

} // namespace
