/*
 * Follows a replacement file from its creation to its commit or its abandonment, checking what the
 * target and its folder hold at each stage. Creating an AtomicFile puts a temporary file beside
 * the target and reports trouble through error(); the bytes go in through fd(), and commit renames
 * the result over the target. Without a successful commit, the end of the object's scope removes
 * the temporary file. Listing the test's own folder shows whether one was left behind.
 */
#include "core/system/AtomicFile.h"
#include "core/system/DescriptorSink.h"
#include "core/system/FailureNotice.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public testing::Test {
protected:
    TempDir dir;
    const std::string target = dir.file("data");

    static void fill(AtomicFile& file, const std::string& bytes) {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_EQ(file.error(), 0);
        DescriptorSink(file.fd()).write(bytes.data(), bytes.size());
    }
};

TEST_F(AtomicFileTest, TheOldFileStaysUntilTheCommitReplacesIt) {
    writeBytes(target, "old");
    AtomicFile file(target);
    fill(file, "the new content");
    EXPECT_EQ(readBytes(target), "old");
    // The target and the temporary file, which lie side by side because a rename cannot cross file
    // systems.
    EXPECT_EQ(namesIn(dir.path()).size(), 2u);
    file.commit(0640, nullptr);
    EXPECT_EQ(readBytes(target), "the new content");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"data"});
}

TEST_F(AtomicFileTest, AReplacementDroppedBeforeItsCommitLeavesNoTrace) {
    writeBytes(target, "old");
    {
        AtomicFile file(target);
        fill(file, "half of it");
    }
    EXPECT_EQ(readBytes(target), "old");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"data"});
}

TEST_F(AtomicFileTest, AFolderThatTakesNoNewFileSaysWhyAndCreatesNothing) {
    const fs::path folder = dir.path() / "ro";
    fs::create_directory(folder);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    {
        // Root passes over permission bits, so the attempt in the 0555 folder has to run as an
        // ordinary user to be refused.
        Unprivileged nobody(dir.path().string());
        const AtomicFile file((folder / "data").string());
        EXPECT_EQ(file.error(), EACCES);
    }
    chmod(folder.c_str(), 0755);
    EXPECT_TRUE(namesIn(folder).empty());
}

TEST_F(AtomicFileTest, LinkOverPutsALinkInTheTargetsPlace) {
    writeBytes(target, "shared");
    writeBytes(dir.file("data.bak"), "an older copy");
    ASSERT_TRUE(AtomicFile::linkOver(target, dir.file("data.bak")));
    struct stat a {};
    struct stat b {};
    ASSERT_EQ(stat(target.c_str(), &a), 0);
    ASSERT_EQ(stat(dir.file("data.bak").c_str(), &b), 0);
    // Equal bytes would also fit a copy; the shared inode number proves a hard link.
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"data", "data.bak"}));
}

TEST_F(AtomicFileTest, NamesItsTemporaryFilesAfterTheFile) {
    AtomicFile file(target);
    ASSERT_EQ(file.error(), 0);
    const std::set<std::string> names = namesIn(dir.path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(AtomicFile::isTemporaryName(*names.begin(), "data"));
    // A temporary name is the file's name, ".saving." and six letters or digits. The refusals
    // below each break one part: another file's name, five characters, a hyphen, and no
    // ".saving.".
    EXPECT_TRUE(AtomicFile::isTemporaryName("data.saving.Ab3xY9", "data"));
    EXPECT_FALSE(AtomicFile::isTemporaryName("data.saving.Ab3xY9", "dat"));
    EXPECT_FALSE(AtomicFile::isTemporaryName("data.saving.Ab3xY", "data"));
    EXPECT_FALSE(AtomicFile::isTemporaryName("data.saving.Ab3-Y9", "data"));
    EXPECT_FALSE(AtomicFile::isTemporaryName("data.Ab3xY9", "data"));
}

TEST_F(AtomicFileTest, ACommitThatCannotRenameRaisesAndRemovesItsFile) {
    // A file cannot be renamed over a directory, so the commit fails with EISDIR after the new
    // content has been written.
    fs::create_directory(target);
    writeBytes(dir.file("data/inside"), "x");
    int err = 0;
    {
        AtomicFile file(target);
        fill(file, "new");
        try {
            file.commit(0644, nullptr);
        } catch (const std::system_error& e) {
            err = e.code().value();
        }
    }
    // Checked after the block, when the AtomicFile is gone and has had its chance to clean up.
    EXPECT_EQ(err, EISDIR);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"data"});
    EXPECT_EQ(readBytes(dir.file("data/inside")), "x");
}

// A folder that may be written but not read takes the new file, but cannot
// be opened to make the rename durable: the commit goes on and says so.
TEST_F(AtomicFileTest, ARenameThatCannotBeMadeDurableIsNoticed) {
    const fs::path folder = dir.path() / "unreadable";
    fs::create_directory(folder);
    // Write and search permission let a file be created and renamed here; the missing read
    // permission makes opening the folder itself fail.
    ASSERT_EQ(chmod(folder.c_str(), 0333), 0);
    std::vector<std::string> notices;
    setFailureNotice([&](const std::string& text) { notices.push_back(text); });
    {
        Unprivileged nobody(dir.path().string());
        AtomicFile file((folder / "data").string());
        fill(file, "new");
        file.commit(0644, nullptr);
    }
    // The callback refers to the local vector, so it is taken out before the vector goes.
    setFailureNotice({});
    // TempDir must list the folder to empty it, which needs the read permission back.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(readBytes((folder / "data").string()), "new");
    EXPECT_EQ(notices, std::vector<std::string>{"cannot open the folder " + folder.string() +
                                                "/ to sync it: Permission denied"});
}

} // namespace
