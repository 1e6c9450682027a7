#include "tests/core/ScheduleFileFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RunInChild.h"
#include "tests/support/Unprivileged.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <ostream>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using ScheduleFileBackup = ScheduleFileFixture;

// A file of `size` bytes that holds `head` at its start and `tail` at its
// end and nothing on disk in between.
void writeSparse(const std::string& name, const std::string& head, off_t size,
                 const std::string& tail = "") {
    writeBytes(name, head);
    const int fd = open(name.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    if (!tail.empty()) {
        ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), size - static_cast<off_t>(tail.size())),
                  static_cast<ssize_t>(tail.size()));
    }
    ASSERT_EQ(close(fd), 0);
}

// The old file is now bs.dat.bak, the same inode under its new name only,
// and bs.dat holds the new table.
void expectKeptByLink(const std::string& path, const struct stat& old, const std::string& now) {
    const struct stat bak = ScheduleFileFixture::statOf(path + ".bak");
    EXPECT_EQ(bak.st_ino, old.st_ino);
    EXPECT_EQ(bak.st_dev, old.st_dev);
    EXPECT_EQ(bak.st_nlink, 1u);
    EXPECT_EQ(bak.st_size, old.st_size);
    EXPECT_EQ(bak.st_blocks, old.st_blocks);
    EXPECT_EQ(readBytes(path), now);
}

struct StopCase {
    const char* name;
    // Makes bs.dat in `data` and runs a load of `file` that stops before the
    // end of it; returns the bytes of the old file.
    std::function<std::string(const fs::path& data, ScheduleFile& file)> stop;
};

std::ostream& operator<<(std::ostream& os, const StopCase& c) {
    return os << c.name;
}

std::string partialRecord(const fs::path& data, ScheduleFile& file) {
    const std::string old = ScheduleFileFixture::twoRecords + std::string(100, '\x7E');
    writeBytes((data / "bs.dat").string(), old);
    TItmArray items;
    file.load(items, ScheduleFileFixture::Today);
    EXPECT_EQ(items.size(), 2u);
    return old;
}

std::string unreadableFile(const fs::path& data, ScheduleFile& file) {
    const std::string name = (data / "bs.dat").string();
    writeBytes(name, ScheduleFileFixture::twoRecords);
    EXPECT_EQ(chmod(name.c_str(), 0000), 0);
    TItmArray items;
    {
        Unprivileged nobody(data.parent_path().string());
        EXPECT_THROW(file.load(items, ScheduleFileFixture::Today), EInOutError);
    }
    EXPECT_EQ(chmod(name.c_str(), 0644), 0);
    EXPECT_TRUE(items.empty());
    return ScheduleFileFixture::twoRecords;
}

// The folder cannot be searched, so the load cannot tell whether the file
// is there; it starts empty without a word, as for a missing file.
std::string unsearchableFolder(const fs::path& data, ScheduleFile& file) {
    writeBytes((data / "bs.dat").string(), ScheduleFileFixture::twoRecords);
    EXPECT_EQ(chmod(data.c_str(), 0), 0);
    TItmArray items;
    {
        Unprivileged nobody(data.parent_path().string());
        file.load(items, ScheduleFileFixture::Today);
    }
    EXPECT_EQ(chmod(data.c_str(), 0755), 0);
    EXPECT_TRUE(items.empty());
    return ScheduleFileFixture::twoRecords;
}

class ScheduleFileStoppedLoad : public ScheduleFileFixture,
                                public testing::WithParamInterface<StopCase> {};

TEST_P(ScheduleFileStoppedLoad, TheNextSaveKeepsTheOldFileByALink) {
    const fs::path data = dir.path() / "data";
    fs::create_directory(data);
    const std::string name = (data / "bs.dat").string();
    ScheduleFile f(name);
    const std::string old = GetParam().stop(data, f);
    const struct stat before = statOf(name);
    const auto items = tenEntries();
    f.save(items, Today);
    expectKeptByLink(name, before, savedBytes(items, Today));
    EXPECT_EQ(readBytes(name + ".bak"), old);
    EXPECT_EQ(namesIn(data), (std::set<std::string>{"bs.dat", "bs.dat.bak"}));

    // Kept once: the next save replaces only bs.dat.
    f.save({}, Today);
    EXPECT_EQ(readBytes(name), "");
    EXPECT_EQ(statOf(name + ".bak").st_ino, before.st_ino);
}

INSTANTIATE_TEST_SUITE_P(Stops, ScheduleFileStoppedLoad,
                         testing::Values(StopCase{"PartialRecord", partialRecord},
                                         StopCase{"UnreadableFile", unreadableFile},
                                         StopCase{"UnsearchableFolder", unsearchableFolder}),
                         [](const auto& p) { return p.param.name; });

// The address space the process uses now, in bytes.
rlim_t addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// A load that runs out of memory, as under `ulimit -v` with a huge file,
// still makes the next save keep the old file; being a link, the backup of a
// 5.5 GB sparse file takes no disk.
TEST_F(ScheduleFileBackup, ALoadOutOfMemoryKeepsTheOldFile) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's operator new ends the process on a failed allocation "
                    "instead of throwing std::bad_alloc";
#endif
    constexpr std::size_t records = std::size_t{1} << 24; // 5.5 GB
    constexpr off_t size = off_t{TItmSize} * records;
    writeSparse(path, twoRecords, size);
    const struct stat before = statOf(path);
    const auto items = tenEntries();

    enum Outcome { Saved, NoBadAlloc, NotEmpty, SaveFailed, LimitFailed };
    const int outcome = runInChild([&] {
        rlimit old{};
        getrlimit(RLIMIT_AS, &old);
        // Room for half the table.
        const rlimit tight{addressSpaceInUse() + records * TItmArray::SlotSize / 2, old.rlim_max};
        if (setrlimit(RLIMIT_AS, &tight) != 0) {
            return LimitFailed;
        }
        TItmArray loaded;
        try {
            file.load(loaded, Today);
            return NoBadAlloc;
        } catch (const std::bad_alloc&) {
        }
        if (!loaded.empty()) {
            return NotEmpty;
        }
        setrlimit(RLIMIT_AS, &old);
        try {
            file.save(items, Today);
        } catch (const EInOutError&) {
            return SaveFailed;
        }
        return Saved;
    });
    ASSERT_EQ(outcome, Saved);
    expectKeptByLink(path, before, savedBytes(items, Today));
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"bs.dat", "bs.dat.bak"}));
}

// A table that the address space holds, but not with the room to grow that
// a load leaves it, loads whole all the same, and the next save keeps no
// backup.
TEST_F(ScheduleFileBackup, ALoadWithNoRoomToSpareLoadsWhole) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's operator new ends the process on a failed allocation "
                    "instead of throwing std::bad_alloc";
#endif
    constexpr std::size_t records = std::size_t{1} << 22; // 1.4 GB
    constexpr off_t size = off_t{TItmSize} * records;
    writeSparse(path, twoRecords, size);
    const auto items = tenEntries();

    enum Outcome { Saved, BadAlloc, Short, Roomy, SaveFailed, LimitFailed };
    const int outcome = runInChild([&] {
        rlimit old{};
        getrlimit(RLIMIT_AS, &old);
        // Room for the table and a quarter more, not the half more a load leaves.
        const rlimit tight{addressSpaceInUse() + records * TItmArray::SlotSize * 5 / 4,
                           old.rlim_max};
        if (setrlimit(RLIMIT_AS, &tight) != 0) {
            return LimitFailed;
        }
        TItmArray loaded;
        try {
            file.load(loaded, Today);
        } catch (const std::bad_alloc&) {
            return BadAlloc;
        }
        if (loaded.size() != records || loaded[1].title.view() != "two") {
            return Short;
        }
        if (loaded.capacity() != records) {
            return Roomy;
        }
        try {
            file.save(items, Today);
        } catch (const EInOutError&) {
            return SaveFailed;
        }
        return Saved;
    });
    ASSERT_EQ(outcome, Saved);
    EXPECT_EQ(readBytes(path), savedBytes(items, Today));
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"bs.dat"}));
}

TEST_F(ScheduleFileBackup, AnEarlierBackupIsReplaced) {
    writeBytes(path + ".bak", "an older backup");
    const auto oldBackup = statOf(path + ".bak");
    writeBytes(path, twoRecords + "tail");
    const struct stat before = statOf(path);
    load();
    const auto items = tenEntries();
    file.save(items, Today);
    expectKeptByLink(path, before, savedBytes(items, Today));
    EXPECT_NE(statOf(path + ".bak").st_ino, oldBackup.st_ino);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"bs.dat", "bs.dat.bak"}));
}

// A save that fails after it kept the backup leaves bs.dat and its backup
// as one file; the next save keeps that backup and leaves no other name.
TEST_F(ScheduleFileBackup, ASaveThatFailedAfterTheBackupKeepsItOnce) {
    writeBytes(path, twoRecords + "tail");
    const struct stat before = statOf(path);
    load();
    const auto items = tenEntries();
    int code = -1;
    {
        FileSizeLimit limit(1000);
        code = ioErrorOf([&] { file.save(items, Today); });
    }
    EXPECT_EQ(code, EInOutError::DiskFull);
    EXPECT_EQ(statOf(path).st_ino, before.st_ino);
    EXPECT_EQ(statOf(path + ".bak").st_ino, before.st_ino);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"bs.dat", "bs.dat.bak"}));

    file.save(items, Today);
    expectKeptByLink(path, before, savedBytes(items, Today));
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"bs.dat", "bs.dat.bak"}));
}

// Links `name` from a folder beside it until the file system refuses one
// more; false when it allows more than `most`.
bool linkToTheLimit(const std::string& name, const fs::path& links, int most) {
    fs::create_directory(links);
    for (int i = 0; i < most; ++i) {
        if (link(name.c_str(), (links / std::to_string(i)).c_str()) != 0) {
            return errno == EMLINK;
        }
    }
    return false;
}

// Where no further link to bs.dat can be made, the backup is a copy, and the
// holes of a sparse file stay holes.
TEST_F(ScheduleFileBackup, FallsBackToACopyWhereNoLinkCanBeMade) {
    constexpr off_t size = 16 << 20;
    const std::string tail = "the last bytes of a partial record";
    writeSparse(path, twoRecords, size, tail);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    if (!linkToTheLimit(path, dir.path() / "links", 70'000)) {
        GTEST_SKIP() << "the file system of " << dir.path() << " takes more than 70000 links";
    }
    const struct stat before = statOf(path);
    const std::string old = readBytes(path);
    EXPECT_EQ(load().size(), static_cast<std::size_t>(size) / TItmSize);
    const auto items = tenEntries();
    file.save(items, Today);

    const struct stat bak = statOf(path + ".bak");
    EXPECT_NE(bak.st_ino, before.st_ino);
    EXPECT_EQ(bak.st_nlink, 1u);
    EXPECT_EQ(bak.st_mode & 07777, 0640u);
    EXPECT_TRUE(readBytes(path + ".bak") == old);
    EXPECT_LE(bak.st_blocks, before.st_blocks);
    EXPECT_LT(bak.st_blocks * 512, size / 16);
    EXPECT_EQ(readBytes(path), savedBytes(items, Today));
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"bs.dat", "bs.dat.bak", "links"}));
}

} // namespace
