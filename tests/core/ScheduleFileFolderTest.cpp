#include "tests/core/ScheduleFileFixture.h"
#include "tests/support/Unprivileged.h"

#include <filesystem>
#include <ostream>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct FolderCase {
    const char* name;
    std::string file;                    // bs.dat, from the test folder
    const char* link;                    // where bs.dat points, or null for no link
    std::string written;                 // the file the save writes
    std::vector<std::string> newFolders; // what the save makes, outermost first
};

std::ostream& operator<<(std::ostream& os, const FolderCase& c) {
    return os << c.name;
}

using ScheduleFileFolder = ScheduleFileFixture;

class ScheduleFileFolders : public ScheduleFileFixture,
                            public testing::WithParamInterface<FolderCase> {};

// A per-user schedule lives in a folder made on its first save: each missing
// folder on the way is made, open to its owner only.
TEST_P(ScheduleFileFolders, MakesTheMissingFolders) {
    const FolderCase& c = GetParam();
    if (c.link) {
        fs::create_symlink(c.link, dir.path() / c.file);
    }
    const mode_t oldMask = umask(022);
    ScheduleFile f(dir.file(c.file));
    TItmArray none;
    f.load(none, Today);
    const auto items = tenEntries();
    f.save(items, Today);
    umask(oldMask);
    EXPECT_EQ(readBytes(dir.file(c.written)), savedBytes(items, Today));
    EXPECT_EQ(statOf(dir.file(c.written)).st_mode & 07777, 0644u);
    for (const auto& folder : c.newFolders) {
        const auto st = statOf(dir.file(folder));
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }
    EXPECT_EQ(namesIn(dir.file(c.newFolders.back())),
              std::set<std::string>{fs::path(c.written).filename()});
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ScheduleFileFolders,
    testing::Values(
        FolderCase{"OneFolder", "velmora/bs.dat", nullptr, "velmora/bs.dat", {"velmora"}},
        FolderCase{"ThreeFolders",
                   "share/velmora/data/bs.dat",
                   nullptr,
                   "share/velmora/data/bs.dat",
                   {"share", "share/velmora", "share/velmora/data"}},
        FolderCase{"FromALink",
                   "bs.dat",
                   "data/deep/real.dat",
                   "data/deep/real.dat",
                   {"data", "data/deep"}}),
    [](const auto& p) { return p.param.name; });

TEST_F(ScheduleFileFolder, LeavesAnExistingFolderAsItIs) {
    fs::create_directory(dir.path() / "kept");
    ASSERT_EQ(chmod(dir.file("kept").c_str(), 0751), 0);
    ScheduleFile f(dir.file("kept/bs.dat"));
    f.save(tenEntries(), Today);
    EXPECT_EQ(statOf(dir.file("kept")).st_mode & 07777, 0751u);
    EXPECT_EQ(statOf(dir.path().string()).st_mode & 07777, 0777u);
    EXPECT_EQ(readBytes(dir.file("kept/bs.dat")), savedBytes(tenEntries(), Today));
}

// A folder that cannot be made fails the save with the reason, and nothing is made.
TEST_F(ScheduleFileFolder, AFolderThatCannotBeMadeFailsTheSave) {
    fs::create_directory(dir.path() / "ro");
    ASSERT_EQ(chmod(dir.file("ro").c_str(), 0555), 0);
    ScheduleFile f(dir.file("ro/velmora/bs.dat"));
    int code = -1;
    {
        Unprivileged nobody(dir.path().string());
        code = ioErrorOf([&] { f.save(tenEntries(), Today); });
    }
    EXPECT_EQ(code, EInOutError::AccessDenied);
    EXPECT_TRUE(namesIn(dir.path() / "ro").empty());
}

} // namespace
