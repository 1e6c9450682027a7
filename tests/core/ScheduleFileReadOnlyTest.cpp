#include "tests/core/ScheduleFileFixture.h"
#include "tests/support/RunInChild.h"
#include "tests/support/Unprivileged.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sched.h>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct AccessCase {
    const char* name;
    mode_t mode;
    bool ownFile;  // of the user the test loads as, else of root
    bool readable; // by the user the test loads as
};

std::ostream& operator<<(std::ostream& os, const AccessCase& c) {
    return os << c.name;
}

class ScheduleFileAccess : public ScheduleFileFixture,
                           public testing::WithParamInterface<AccessCase> {};

// A file its user may read loads whole, whether or not they may write it; a
// later save fails with "文件存取错误" and leaves it as it was. One they may
// not read at all fails the load with the same error. As root, the test works
// as nobody, so that the mode bits count.
TEST_P(ScheduleFileAccess, LoadsWhatItsUserMayReadAndNeverWritesIt) {
    const AccessCase& c = GetParam();
    const bool root = geteuid() == 0;
    if (!c.ownFile && !root) {
        GTEST_SKIP() << "a file of another user needs root to make";
    }
    writeBytes(path, twoRecords);
    if (c.ownFile && root) {
        ASSERT_EQ(chown(path.c_str(), Unprivileged::nobody, Unprivileged::nobody), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    TItmArray items;
    int loadCode = -1;
    int saveCode = -1;
    {
        Unprivileged nobody(dir.path().string());
        loadCode = ioErrorOf([&] { file.load(items, Today); });
        if (c.readable) {
            saveCode = ioErrorOf([&] { file.save(tenEntries(), Today); });
        }
    }
    if (c.readable) {
        EXPECT_EQ(loadCode, -1);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].title.view(), "one");
        EXPECT_EQ(items[1].ring.view(), "/2.wav");
        EXPECT_EQ(saveCode, EInOutError::AccessDenied);
    } else {
        EXPECT_EQ(loadCode, EInOutError::AccessDenied);
        EXPECT_TRUE(items.empty());
    }
    EXPECT_EQ(readBytes(path), twoRecords);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(c.mode));
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"bs.dat"});
}

INSTANTIATE_TEST_SUITE_P(Modes, ScheduleFileAccess,
                         testing::Values(AccessCase{"OwnFileReadOnly", 0444, true, true},
                                         AccessCase{"OwnFileReadOnlyForItsOwner", 0400, true, true},
                                         AccessCase{"AnAdministratorsFile", 0644, false, true},
                                         AccessCase{"AnAdministratorsPrivateFile", 0600, false,
                                                    false},
                                         AccessCase{"OwnFileWriteOnly", 0200, true, false},
                                         AccessCase{"OwnFileNoAccess", 0000, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Whether the mount at `point` shares its mounts and unmounts with mounts
// elsewhere, as /proc/self/mountinfo tells.
bool isShared(const std::string& point) {
    std::ifstream info("/proc/self/mountinfo");
    std::string line;
    while (std::getline(info, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, options, optional;
        fields >> id >> parent >> device >> root >> mountPoint >> options;
        if (mountPoint != point) {
            continue;
        }
        bool shared = false;
        while (fields >> optional && optional != "-") {
            shared = shared || optional.starts_with("shared:");
        }
        return shared;
    }
    return false;
}

// Even root may not write to a read-only mount. In a mount namespace of its
// own, a child binds the folder of bs.dat onto itself, keeps that mount to
// itself and makes it read-only: the schedule loads, the save fails with
// "文件存取错误" and the file is as it was.
using ScheduleFileReadOnlyMount = ScheduleFileFixture;

TEST_F(ScheduleFileReadOnlyMount, LoadsAndItsSaveFails) {
    const fs::path folder = dir.path() / "mounted";
    fs::create_directory(folder);
    const std::string name = (folder / "bs.dat").string();
    writeBytes(name, twoRecords);
    enum Outcome {
        Passed,
        NoNamespace,
        NoBind,
        SharedMount,
        NoRemount,
        LoadFailed,
        WrongRecords,
        SaveNotRefused,
        FileChanged,
        NamesChanged,
    };
    const int outcome = runInChild([&] {
        if (unshare(CLONE_NEWNS) != 0) {
            return NoNamespace;
        }
        if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return NoBind;
        }
        // Under a shared mount the bind shows in other namespaces too; taking
        // it away again reaches them all.
        if (isShared(folder.string())) {
            umount2(folder.c_str(), 0);
            return SharedMount;
        }
        if (mount(nullptr, folder.c_str(), nullptr, MS_PRIVATE, nullptr) != 0 ||
            mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
                0) {
            return NoRemount;
        }
        ScheduleFile onMount(name);
        TItmArray items;
        if (ioErrorOf([&] { onMount.load(items, Today); }) != -1) {
            return LoadFailed;
        }
        if (items.size() != 2 || items[0].title.view() != "one") {
            return WrongRecords;
        }
        if (ioErrorOf([&] { onMount.save(tenEntries(), Today); }) != EInOutError::AccessDenied) {
            return SaveNotRefused;
        }
        if (readBytes(name) != twoRecords) {
            return FileChanged;
        }
        return namesIn(folder) == std::set<std::string>{"bs.dat"} ? Passed : NamesChanged;
    });
    if (outcome == NoNamespace || outcome == NoBind) {
        GTEST_SKIP() << "cannot bind-mount a folder in a mount namespace of its own (needs root)";
    }
    if (outcome == SharedMount) {
        GTEST_SKIP() << "the test folder's mount is shared with other namespaces";
    }
    EXPECT_EQ(outcome, Passed);
    EXPECT_EQ(readBytes(name), twoRecords);
}

} // namespace
