#include "tests/core/ScheduleFileFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RecordedActivity.h"
#include "tests/support/Unprivileged.h"

#include <filesystem>
#include <ostream>
#include <set>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// bs.dat in a folder that takes no new file (for the test's user, or for
// nobody when the test runs as root); the folder is opened again at the end.
// The user's state folder, for the journal, is not made yet.
class ScheduleFileInPlace : public ScheduleFileFixture {
protected:
    const fs::path folder = dir.path() / "ro";
    const std::string name = (folder / "bs.dat").string();
    const fs::path stateHome = dir.path() / "state";
    const fs::path state = stateHome / "velmora";
    ScheduleFile inFolder{name, state.string() + "/"};

    void makeFolder(const std::string& old, mode_t fileMode) {
        fs::create_directory(folder);
        writeBytes(name, old);
        ASSERT_EQ(chmod(name.c_str(), fileMode), 0);
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    }
    void TearDown() override { chmod(folder.c_str(), 0755); }

    int saveAsNobody(const TItmArray& items) {
        Unprivileged nobody(dir.path().string());
        return ioErrorOf([&] { inFolder.save(items, Today); });
    }
};

struct SizeCase {
    const char* name;
    std::size_t oldCount;
    std::size_t newCount;
};

std::ostream& operator<<(std::ostream& os, const SizeCase& c) {
    return os << c.name;
}

class ScheduleFileRewrite : public ScheduleFileInPlace,
                            public testing::WithParamInterface<SizeCase> {};

// The file itself is written over and cut to its new length: the same file,
// the new content, no other name.
TEST_P(ScheduleFileRewrite, RewritesTheFileInPlace) {
    makeFolder(savedBytes(entries(GetParam().oldCount, "old "), Today), 0666);
    const auto before = statOf(name);
    const auto items = entries(GetParam().newCount, "new ");
    const RecordedActivity recorded;
    EXPECT_EQ(saveAsNobody(items), -1);
    // The record has a line of it.
    ASSERT_EQ(recorded.lines.size(), 1u);
    EXPECT_EQ(recorded.lines[0].fields, (RecordedActivity::Fields{{"VELMORA_EVENT", "journal"},
                                                                  {"VELMORA_JOURNAL", "save"},
                                                                  {"VELMORA_SCHEDULE", name}}));
    EXPECT_EQ(readBytes(name), savedBytes(items, Today));
    const auto after = statOf(name);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"bs.dat"});
    // The journal went once the file was whole; the folders made for it are
    // the user's alone.
    EXPECT_TRUE(namesIn(state).empty());
    EXPECT_EQ(statOf(state).st_mode & 07777, 0700u);
    EXPECT_EQ(statOf(stateHome).st_mode & 07777, 0700u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScheduleFileRewrite,
                         testing::Values(SizeCase{"Shrinks", 10, 2}, SizeCase{"Grows", 2, 10},
                                         SizeCase{"SameSize", 10, 10}, SizeCase{"Empties", 2, 0}),
                         [](const auto& p) { return p.param.name; });

TEST_F(ScheduleFileInPlace, AReadOnlyFileInAReadOnlyFolderStaysAsItWas) {
    makeFolder(twoRecords, 0444);
    EXPECT_EQ(saveAsNobody(tenEntries()), EInOutError::AccessDenied);
    EXPECT_EQ(readBytes(name), twoRecords);
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"bs.dat"});
}

// The backup the save owes after a partial load cannot be made in such a
// folder, so the save fails and the file keeps every byte.
TEST_F(ScheduleFileInPlace, ABackupThatCannotBeMadeStopsTheSave) {
    const std::string old = twoRecords + "a partial record";
    makeFolder(old, 0666);
    {
        Unprivileged nobody(dir.path().string());
        TItmArray items;
        inFolder.load(items, Today);
        EXPECT_EQ(items.size(), 2u);
    }
    EXPECT_EQ(saveAsNobody(tenEntries()), EInOutError::AccessDenied);
    EXPECT_EQ(readBytes(name), old);
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"bs.dat"});
}

// A rewrite in place takes place only once its journal is kept: without a
// state folder, or with one that cannot be made, the save fails and the file
// keeps every byte.
TEST_F(ScheduleFileInPlace, ARewriteWithNowhereToKeepItsJournalChangesNothing) {
    makeFolder(twoRecords, 0666);
    fs::create_directory(stateHome);
    ASSERT_EQ(chmod(stateHome.c_str(), 0555), 0);
    ScheduleFile withoutState(name);
    const auto items = tenEntries();
    int unmade = -1;
    int none = -1;
    {
        Unprivileged nobody(dir.path().string());
        unmade = ioErrorOf([&] { inFolder.save(items, Today); });
        none = ioErrorOf([&] { withoutState.save(items, Today); });
    }
    EXPECT_EQ(unmade, EInOutError::AccessDenied);
    EXPECT_EQ(none, EInOutError::AccessDenied);
    EXPECT_EQ(readBytes(name), twoRecords);
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"bs.dat"});
    EXPECT_TRUE(namesIn(stateHome).empty());
}

// The file size limit is checked before the first byte is written.
TEST_F(ScheduleFileInPlace, ARewriteOverTheFileSizeLimitChangesNothing) {
    makeFolder(twoRecords, 0666);
    int code = -1;
    {
        FileSizeLimit limit(1000);
        code = saveAsNobody(tenEntries());
    }
    EXPECT_EQ(code, EInOutError::DiskFull);
    EXPECT_EQ(readBytes(name), twoRecords);
}

} // namespace
