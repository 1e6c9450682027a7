#include "tests/core/ScheduleFileFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/Unprivileged.h"

#include <filesystem>
#include <ostream>
#include <set>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

using ScheduleFileFailure = ScheduleFileFixture;

TEST_F(ScheduleFileFailure, AReadOnlyFileCanNeitherBeLoadedNorSaved) {
    writeBytes(path, twoRecords);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    TItmArray items;
    {
        Unprivileged nobody(dir.path().string());
        EXPECT_EQ(ioErrorOf([&] { file.load(items, Today); }), EInOutError::AccessDenied);
        EXPECT_EQ(ioErrorOf([&] { file.save(tenEntries(), Today); }), EInOutError::AccessDenied);
    }
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(readBytes(path), twoRecords);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0444));
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"bs.dat"});
}

TEST_F(ScheduleFileFailure, AfterAFailedLoadTheNextSaveKeepsTheOldFile) {
    writeBytes(path, twoRecords);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    TItmArray items;
    {
        Unprivileged nobody(dir.path().string());
        EXPECT_EQ(ioErrorOf([&] { file.load(items, Today); }), EInOutError::AccessDenied);
    }
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    file.save(tenEntries(), Today);
    EXPECT_EQ(readBytes(path + ".bak"), twoRecords);
    EXPECT_EQ(readBytes(path).size(), 10 * TItmSize);
}

TEST_F(ScheduleFileFailure, ADirectoryNamedLikeTheFileIsNotReplaced) {
    fs::create_directory(path);
    writeBytes(dir.file("bs.dat/inside"), "kept");
    EXPECT_TRUE(load().empty());
    EXPECT_EQ(ioErrorOf([&] { file.save(tenEntries(), Today); }), EInOutError::AccessDenied);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(readBytes(dir.file("bs.dat/inside")), "kept");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"bs.dat"});
}

TEST_F(ScheduleFileFailure, AFifoNamedLikeTheFileFailsWithoutWaitingForAReader) {
    ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
    EXPECT_EQ(ioErrorOf([&] { file.save(tenEntries(), Today); }), EInOutError::AccessDenied);
    EXPECT_TRUE(fs::is_fifo(path));
}

TEST_F(ScheduleFileFailure, AWriteThatFailsPartWayLeavesTheFileAsItWas) {
    writeBytes(path, twoRecords);
    const auto items = tenEntries();
    int code = -1;
    {
        FileSizeLimit limit(1000);
        code = ioErrorOf([&] { file.save(items, Today); });
    }
    EXPECT_EQ(code, EInOutError::DiskFull);
    EXPECT_EQ(readBytes(path), twoRecords);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"bs.dat"});
}

struct PathCase {
    const char* name;
    std::string relative; // the path of bs.dat in the test directory
    int saveCode;
};

std::ostream& operator<<(std::ostream& os, const PathCase& c) {
    return os << c.name;
}

class ScheduleFileBadPath : public ScheduleFileFixture,
                            public testing::WithParamInterface<PathCase> {};

// The load finds no file and starts empty; the save reports why it cannot write.
TEST_P(ScheduleFileBadPath, LoadsEmptyAndFailsToSave) {
    writeBytes(dir.file("plain"), "x");
    fs::create_symlink("loop", dir.path() / "loop");
    const std::string bad = dir.file(GetParam().relative);
    ScheduleFile f(bad);
    TItmArray items;
    f.load(items, Today);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(ioErrorOf([&] { f.save(tenEntries(), Today); }), GetParam().saveCode);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"loop", "plain"}));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ScheduleFileBadPath,
    testing::Values(PathCase{"FileAsDirectory", "plain/bs.dat", EInOutError::InvalidFileName},
                    PathCase{"NameTooLong", std::string(300, 'n'), EInOutError::InvalidFileName},
                    PathCase{"LinkLoop", "loop", EInOutError::InvalidFileName}),
    [](const auto& p) { return p.param.name; });

} // namespace
