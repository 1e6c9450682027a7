#include "core/system/LocalZone.h"

#include "tests/support/FileBytes.h"
#include "tests/support/PrivateEtc.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/mount.h>

namespace {

namespace fs = std::filesystem;

const std::string zones = "/usr/share/zoneinfo/";
const std::string London = zones + "Europe/London";
const std::string Berlin = zones + "Europe/Berlin";

// Every zone of the system's time zone database is a whole zone file.
TEST(IsZoneFile, TakesEveryZoneOfTheSystem) {
    int seen = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(zones)) {
        if (!e.is_regular_file() || e.is_symlink()) {
            continue;
        }
        const std::string bytes = readBytes(e.path().string());
        if (bytes.rfind("TZif", 0) != 0) {
            continue;
        }
        EXPECT_TRUE(isZoneFile(bytes)) << e.path();
        ++seen;
    }
    EXPECT_GT(seen, 300);
}

// A zone file cut anywhere, with a count that asks for more than the file
// holds, or of another kind, is none.
TEST(IsZoneFile, RefusesAFileCutShortOrOfAnotherKind) {
    const std::string london = readBytes(London);
    ASSERT_TRUE(isZoneFile(london));
    for (const std::size_t cut : {std::size_t{0}, std::size_t{4}, std::size_t{43}, std::size_t{44},
                                  london.size() / 2, london.size() - 2, london.size() - 1}) {
        EXPECT_FALSE(isZoneFile(london.substr(0, cut))) << "cut to " << cut;
    }
    std::string noTypes = london;
    noTypes.replace(36, 4, std::string(4, '\0'));
    EXPECT_FALSE(isZoneFile(noTypes));
    std::string moreTimes = london;
    moreTimes[32] = '\x7f';
    EXPECT_FALSE(isZoneFile(moreTimes));
    EXPECT_FALSE(isZoneFile(london + "more"));
    EXPECT_FALSE(isZoneFile("Europe/Berlin\n"));
}

// The local time of noon UTC on 1 July 2026, as "hh:mm".
std::string julyNoon() {
    const time_t t = 1'782'907'200;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[8];
    std::strftime(buf, sizeof buf, "%H:%M", &tm);
    return buf;
}

// /etc/localtime, in a mount namespace of the test's own, replaced as a
// desktop's settings replace it, mounted over, and spoilt: each change of
// zone is read again, once; a file that holds no zone leaves the zone as
// it was.
TEST(ReloadLocalZone, FollowsTheSystemZoneAndKeepsItOverAFileWithNone) {
    const TempDir etc;
    const std::string name = etc.file("localtime");
    // A new link or file renamed onto the name, as timedatectl does.
    const auto replace = [&](const std::string& target, bool link) {
        const std::string next = etc.file("localtime.new");
        fs::remove(next);
        if (link) {
            fs::create_symlink(target, next);
        } else {
            writeBytes(next, target);
        }
        fs::rename(next, name);
    };
    const int code = runWithPrivateEtc(etc.path().string(), [&] {
        ChildChecks check;
        unsetenv("TZ");
        replace(London, true);
        check(reloadLocalZone(), "London's zone is read");
        check(julyNoon() == "13:00", "London's summer time");
        check(!reloadLocalZone(), "an unchanged zone is not read again");

        const std::uint64_t reloads = localZoneReloads();
        replace(Berlin, true);
        check(reloadLocalZone(), "Berlin's zone is read");
        check(localZoneReloads() == reloads + 1, "the reload is counted");
        check(julyNoon() == "14:00", "Berlin's summer time");

        const std::string london = readBytes(London);
        for (const std::string& spoilt : {std::string("no zone\n"), london.substr(0, 600),
                                          london.substr(0, london.size() - 1), std::string()}) {
            replace(spoilt, false);
            check(!reloadLocalZone(), "a file with no zone is passed over");
            check(julyNoon() == "14:00", "the zone stays Berlin's over a file with no zone");
        }
        fs::remove(name);
        check(!reloadLocalZone(), "a missing zone file is passed over");
        replace("/nonexistent/zone", true);
        check(!reloadLocalZone(), "a link that leads nowhere is passed over");
        check(julyNoon() == "14:00", "the zone stays Berlin's with none to read");

        replace(London, true);
        check(reloadLocalZone() && julyNoon() == "13:00", "back to London's zone");
        // A zone mounted over the file the link leads to.
        check(mount(Berlin.c_str(), London.c_str(), nullptr, MS_BIND, nullptr) == 0,
              "Berlin's zone is mounted over London's");
        check(reloadLocalZone() && julyNoon() == "14:00", "the zone mounted over is read");

        setenv("TZ", "UTC0", 1);
        replace(London, true);
        check(!reloadLocalZone(), "with TZ set the system's zone is not read");
        return check.failed();
    });
    if (code == NoMountNamespace) {
        GTEST_SKIP() << "no mount namespace of the test's own (not root)";
    }
    EXPECT_EQ(code, 0);
}

} // namespace
