#include "tests/core/ScheduleFileFixture.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <tuple>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// What a name in the test folder is: its inode, type and mode, device and size.
using Identity = std::tuple<ino_t, mode_t, dev_t, off_t>;

std::map<std::string, Identity> snapshot(const fs::path& dir) {
    std::map<std::string, Identity> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        struct stat st {};
        EXPECT_EQ(lstat(entry.path().c_str(), &st), 0);
        names[entry.path().string()] = {st.st_ino, st.st_mode, st.st_rdev, st.st_size};
    }
    return names;
}

// Makes the thing the save meets at `where`. Empty when it was made, else why
// it could not be.
using Maker = std::function<std::string(const std::string& where)>;

std::string makeFifo(const std::string& where) {
    return mkfifo(where.c_str(), 0666) == 0 ? "" : std::strerror(errno);
}

// A character device with the numbers of /dev/null, so that nothing happens
// should a save write to it.
std::string makeDevice(const std::string& where) {
    if (mknod(where.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        return std::string("mknod: ") + std::strerror(errno) + " (making a device node needs root)";
    }
    return "";
}

std::string makeSocket(const std::string& where) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (where.size() >= sizeof addr.sun_path) {
        return "the folder's path is too long for a socket";
    }
    std::strcpy(addr.sun_path, where.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    const int err = errno;
    if (fd >= 0) {
        close(fd);
    }
    return bound ? "" : std::strerror(err);
}

std::string makeDirectory(const std::string& where) {
    fs::create_directory(where);
    writeBytes(where + "/inside", "kept");
    return "";
}

struct TargetCase {
    const char* name;
    Maker make;
    bool throughLink; // bs.dat is a link to data/thing, else the thing itself
};

std::ostream& operator<<(std::ostream& os, const TargetCase& c) {
    return os << c.name;
}

class ScheduleFileTarget : public ScheduleFileFixture,
                           public testing::WithParamInterface<TargetCase> {};

// Whatever bs.dat is, or leads to, when it is not a regular file: the save
// fails with "文件存取错误" and neither replaces it nor creates anything.
TEST_P(ScheduleFileTarget, OnlyARegularFileIsReplaced) {
    fs::create_directory(dir.path() / "data");
    const std::string thing = GetParam().throughLink ? dir.file("data/thing") : path;
    if (const std::string why = GetParam().make(thing); !why.empty()) {
        GTEST_SKIP() << "cannot make the " << GetParam().name << ": " << why;
    }
    if (GetParam().throughLink) {
        fs::create_symlink("data/thing", path);
    }
    TItmArray loaded;
    file.load(loaded, Today);
    EXPECT_TRUE(loaded.empty());
    const auto before = snapshot(dir.path());

    std::string message;
    int code = -1;
    try {
        file.save(tenEntries(), Today);
    } catch (const EInOutError& e) {
        code = e.ErrorCode;
        message = ansi::toUtf8(AnsiString::ofBytes(e.what()));
    }
    EXPECT_EQ(code, EInOutError::AccessDenied);
    EXPECT_EQ(message, "文件存取错误");
    EXPECT_EQ(snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Targets, ScheduleFileTarget,
                         testing::Values(TargetCase{"LinkToFifo", makeFifo, true},
                                         TargetCase{"LinkToDevice", makeDevice, true},
                                         TargetCase{"LinkToSocket", makeSocket, true},
                                         TargetCase{"LinkToDirectory", makeDirectory, true},
                                         TargetCase{"Fifo", makeFifo, false},
                                         TargetCase{"Device", makeDevice, false},
                                         TargetCase{"Socket", makeSocket, false},
                                         TargetCase{"Directory", makeDirectory, false}),
                         [](const auto& p) { return p.param.name; });

} // namespace
