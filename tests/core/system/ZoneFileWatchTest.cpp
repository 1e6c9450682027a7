#include "core/system/ZoneFileWatch.h"

#include "tests/support/FileBytes.h"
#include "tests/support/PrivateEtc.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/mount.h>

namespace {

namespace fs = std::filesystem;

bool ready(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    return poll(&p, 1, ms) == 1 && (p.revents & events) != 0;
}

// The link renamed onto, the file it leads to written, and after a new
// link the new file written: each makes the watch readable, and taking it
// quiets it again.
TEST(ZoneFileWatchTest, TurnsReadableWhenTheLinkOrItsFileChanges) {
    const TempDir dir;
    const std::string name = dir.file("localtime");
    writeBytes(dir.file("london"), "London");
    writeBytes(dir.file("berlin"), "Berlin");
    fs::create_symlink(dir.file("london"), name);
    ZoneFileWatch watch(name);
    ASSERT_GE(watch.fileFd(), 0);
    EXPECT_FALSE(ready(watch.fileFd(), POLLIN, 0));

    writeBytes(dir.file("london"), "London, rewritten");
    EXPECT_TRUE(ready(watch.fileFd(), POLLIN, 60'000)) << "the file written";
    watch.take();
    EXPECT_FALSE(ready(watch.fileFd(), POLLIN, 0));

    fs::create_symlink(dir.file("berlin"), dir.file("localtime.new"));
    fs::rename(dir.file("localtime.new"), name);
    EXPECT_TRUE(ready(watch.fileFd(), POLLIN, 60'000)) << "a new link renamed onto the name";
    watch.take();
    EXPECT_FALSE(ready(watch.fileFd(), POLLIN, 0));

    writeBytes(dir.file("london"), "London, the old file");
    EXPECT_FALSE(ready(watch.fileFd(), POLLIN, 200)) << "the file the name led to before";
    writeBytes(dir.file("berlin"), "Berlin, rewritten");
    EXPECT_TRUE(ready(watch.fileFd(), POLLIN, 60'000)) << "the file the new link leads to";
}

// A file mounted over the zone file raises no event of the file's own: the
// change of the mounts shows.
TEST(ZoneFileWatchTest, ShowsAFileMountedOverTheZoneFile) {
    const TempDir etc;
    writeBytes(etc.file("localtime"), "London");
    writeBytes(etc.file("berlin"), "Berlin");
    const int code = runWithPrivateEtc(etc.path().string(), [&] {
        ChildChecks check;
        ZoneFileWatch watch;
        check(watch.mountFd() >= 0, "the mounts are watched");
        check(!ready(watch.mountFd(), POLLPRI, 0), "no change of the mounts at first");
        check(mount(etc.file("berlin").c_str(), "/etc/localtime", nullptr, MS_BIND, nullptr) == 0,
              "a file is mounted over the zone file");
        check(ready(watch.mountFd(), POLLPRI, 60'000), "the mount shows");
        check(!ready(watch.mountFd(), POLLPRI, 0), "it shows once");
        return check.failed();
    });
    if (code == NoMountNamespace) {
        GTEST_SKIP() << "no mount namespace of the test's own (not root)";
    }
    EXPECT_EQ(code, 0);
}

} // namespace
