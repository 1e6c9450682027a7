/*
 * Puts files beside a schedule, then compares the folder's listing with the exact set of names
 * that should remain. The fixture supplies the folder, the schedule's path in it and a
 * ScheduleFile on that path. The first three tests call removeLeftovers() on names made by hand.
 * The last two run a real save in a child process, so that the file size limit does not bind the
 * test program.
 */
#include "tests/core/ScheduleFileFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RunInChild.h"

#include <csignal>
#include <filesystem>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

using ScheduleFileLeftovers = ScheduleFileFixture;

// Names beside bs.dat: the save's own temporary names go, everything else stays.
TEST_F(ScheduleFileLeftovers, RemovesOnlyTheSavesOwnTemporaryFiles) {
    // The pattern is the schedule's name or its .bak's, then ".saving." and exactly six ASCII
    // letters or digits; XXXXXX fits it too.
    const std::set<std::string> leftovers = {"bs.dat.saving.Ab3xY9", "bs.dat.saving.000000",
                                             "bs.dat.saving.zZzZzZ", "bs.dat.bak.saving.Qw12er",
                                             "bs.dat.bak.saving.XXXXXX"};
    // Near misses of that pattern. The name with \xC3\xA4 has the right length, 2 + 4 = 6 bytes,
    // but two of them are not ASCII, so a check of the length alone would delete it.
    const std::set<std::string> others = {"bs.dat",
                                          "bs.dat.bak",
                                          "bs.dat.backup",
                                          "bs.dat.Ab3xY9",
                                          "bs.dat.bak.Qw12er",
                                          "bs.dat.saving.abc12",
                                          "bs.dat.saving.abc1234",
                                          "bs.dat.saving.ab-c12",
                                          "bs.dat.saving.ab_c12",
                                          "bs.dat.saving.\xC3\xA4wxyz",
                                          "bs.dat.bak.saving.ab12",
                                          "bs.dat.bak.saving.abc12!",
                                          "bs.dat.saving.Ab3xY9.x",
                                          "bs.datsaving.Ab3xY9",
                                          "xbs.dat.saving.Ab3xY9",
                                          "other.saving.Ab3xY9",
                                          "bs.dat.bak.savingAb3xY9"};
    for (const auto& name : leftovers) {
        writeBytes(dir.file(name), "left by a save");
    }
    for (const auto& name : others) {
        writeBytes(dir.file(name), twoRecords);
    }
    // Of the save's naming but not regular files.
    fs::create_directory(dir.path() / "bs.dat.saving.Dir123");
    // This link leads to a regular file, so the type has to be read from the link itself;
    // following it would make it look like a leftover.
    fs::create_symlink("bs.dat", dir.path() / "bs.dat.saving.Lnk123");
    ASSERT_EQ(mkfifo(dir.file("bs.dat.saving.Fif123").c_str(), 0600), 0);

    file.removeLeftovers();
    std::set<std::string> expected = others;
    expected.insert({"bs.dat.saving.Dir123", "bs.dat.saving.Lnk123", "bs.dat.saving.Fif123"});
    EXPECT_EQ(namesIn(dir.path()), expected);
    for (const auto& name : others) {
        EXPECT_EQ(readBytes(dir.file(name)), twoRecords) << name;
    }
}

// Through a link, the leftovers lie beside the file it leads to.
TEST_F(ScheduleFileLeftovers, LooksBesideTheFileALinkLeadsTo) {
    fs::create_directory(dir.path() / "data");
    writeBytes(dir.file("data/real.dat"), twoRecords);
    fs::create_symlink("data/real.dat", path);
    // The first two names are built on the target's name and go. The last two are built on the
    // link's name and stay, even in the target's folder.
    for (const char* name : {"data/real.dat.saving.Ab3xY9", "data/real.dat.bak.saving.Ab3xY9",
                             "bs.dat.saving.Ab3xY9", "data/bs.dat.saving.Ab3xY9"}) {
        writeBytes(dir.file(name), "x");
    }
    file.removeLeftovers();
    EXPECT_EQ(namesIn(dir.path()),
              (std::set<std::string>{"bs.dat", "bs.dat.saving.Ab3xY9", "data"}));
    EXPECT_EQ(namesIn(dir.path() / "data"),
              (std::set<std::string>{"real.dat", "bs.dat.saving.Ab3xY9"}));
}

TEST_F(ScheduleFileLeftovers, AMissingFolderOrFileIsNoError) {
    ScheduleFile nowhere(dir.file("missing/bs.dat"));
    EXPECT_NO_THROW(nowhere.removeLeftovers());
    // A link to itself cannot be resolved (ELOOP); that must count as nothing to remove.
    fs::create_symlink("loop", dir.path() / "loop");
    ScheduleFile loop(dir.file("loop"));
    EXPECT_NO_THROW(loop.removeLeftovers());
    EXPECT_NO_THROW(file.removeLeftovers());
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"loop"});
}

// A program that does not ignore SIGXFSZ dies of it part-way through a save
// over the file size limit; the temporary file it leaves is what the next
// start removes.
TEST_F(ScheduleFileLeftovers, TheNextStartRemovesWhatAKilledSaveLeft) {
    writeBytes(path, twoRecords);
    const auto items = tenEntries();
    const int end = runInChild([&] {
        // SIGXFSZ dumps core by default; a core size of 0 keeps the child from leaving a core
        // file.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // Three records of 328 bytes take 984 bytes, so the limit of 1000 falls within the fourth.
        const rlimit limit{1000, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        file.save(items, Today);
        return 0;
    });
    ASSERT_EQ(end, -SIGXFSZ);
    // These are bs.dat and one temporary file; without the check, the removal below could pass
    // with nothing to remove.
    ASSERT_EQ(namesIn(dir.path()).size(), 2u);
    EXPECT_EQ(readBytes(path), twoRecords);

    // A new object knows nothing of the name the child chose, so the file must be found by its
    // pattern.
    ScheduleFile(path).removeLeftovers();
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"bs.dat"});
    EXPECT_EQ(readBytes(path), twoRecords);
}

// As the program runs, with SIGXFSZ ignored: a save over the file size limit
// fails with "磁盘已满" and removes its temporary file.
TEST_F(ScheduleFileLeftovers, ASaveOverTheFileSizeLimitSaysTheDiskIsFull) {
    writeBytes(path, twoRecords);
    const auto items = tenEntries();
    // A failed expectation in the child would not reach the parent's test result, so the child
    // returns what happened as a number.
    enum Outcome { DiskFull, Saved, OtherCode, OtherMessage };
    const int outcome = runInChild([&] {
        // With the signal ignored, a write past the limit fails with EFBIG, and the save lives on
        // to clean up and throw.
        FileSizeLimit limit(1000);
        try {
            file.save(items, Today);
        } catch (const EInOutError& e) {
            if (e.ErrorCode != EInOutError::DiskFull) {
                return OtherCode;
            }
            return ansi::toUtf8(AnsiString::ofBytes(e.what())) == "磁盘已满" ? DiskFull
                                                                             : OtherMessage;
        }
        return Saved;
    });
    EXPECT_EQ(outcome, DiskFull);
    EXPECT_EQ(readBytes(path), twoRecords);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"bs.dat"});
}

} // namespace
