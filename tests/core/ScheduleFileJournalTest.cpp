#include "core/ScheduleJournal.h"
#include "core/system/FilePaths.h"
#include "tests/core/ScheduleFileFixture.h"
#include "tests/support/Unprivileged.h"

#include <filesystem>
#include <ostream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A start after a kill in the middle of a rewrite in place: bs.dat in its
// folder, the journal the rewrite left in the user's state folder, and the
// start (removeLeftovers, then load) as nobody when the test runs as root.
// The new table is longer than the old one; a torn file has the new records
// up to the middle of one, the old ones after it.
class ScheduleFileJournal : public ScheduleFileFixture {
public:
    const fs::path folder = dir.path() / "schedule";
    const std::string name = (folder / "bs.dat").string();
    const std::string state = (dir.path() / "state").string() + "/";
    // Another schedule, whose resolved path is as long as this one's, and a
    // link to this one.
    const std::string other = (dir.path() / "schedul2" / "bs.dat").string();
    const std::string link = dir.file("link.dat");
    const std::string oldBytes = savedBytes(entries(10, "old "), Today);
    const std::string newBytes = savedBytes(entries(12, "new "), Today);
    const std::string torn =
        newBytes.substr(0, 4 * TItmSize + 100) + oldBytes.substr(4 * TItmSize + 100);

    ScheduleFileJournal() {
        fs::create_directory(folder);
        fs::create_directory(fs::path(other).parent_path());
        writeBytes(name, oldBytes);
        chmod(name.c_str(), 0666);
        chmod(folder.c_str(), 0777);
    }
    void TearDown() override { chmod(folder.c_str(), 0755); }

    ScheduleJournal journalOf(const std::string& target) const {
        return ScheduleJournal(state, resolvedPath(target));
    }
    std::string journal() const { return journalOf(name).path(); }
    std::string keptCopy() const { return journalOf(name).keptCopyPath(); }

    // What a rewrite of `target` to `content` leaves in the state folder
    // once its journal is complete and before bs.dat changes. The state
    // folder is the user's who starts the program.
    void leaveJournal(const std::string& target, const std::string& content) const {
        Unprivileged nobody(dir.path().string());
        journalOf(target).write(statOf(target), content.size(),
                                [&](ByteSink& out) { out.write(content.data(), content.size()); });
    }

    // The start; `code` gets the load's error code, -1 for none.
    TItmArray start(const std::string& at, int& code) {
        Unprivileged nobody(dir.path().string());
        ScheduleFile f(at, state);
        f.removeLeftovers();
        TItmArray items;
        code = ioErrorOf([&] { f.load(items, Today); });
        return items;
    }

    // Which of the three tables `bytes` are.
    std::string tableOf(const std::string& bytes) const {
        return bytes == newBytes   ? "new"
               : bytes == oldBytes ? "old"
               : bytes == torn     ? "torn"
                                   : "other";
    }
};

struct Recovery {
    const char* name;
    bool closedFolder; // takes no new file
    bool throughLink;  // the start names bs.dat through a link
    // What the kill left, once the journal is complete: the file and the journal.
    void (*arrange)(ScheduleFileJournal&);
    const char* loads; // the table the start loads and leaves in bs.dat
    const char* kept;  // the table kept of the file as the start found it, or ""
    bool journalStays;
};

std::ostream& operator<<(std::ostream& os, const Recovery& c) {
    return os << c.name;
}

void tear(ScheduleFileJournal& t) {
    writeBytes(t.name, t.torn);
}
void untouched(ScheduleFileJournal&) {}
void rewritten(ScheduleFileJournal& t) {
    writeBytes(t.name, t.newBytes);
}
// The old table saved anew in one step, as a start with the folder open
// again would: a file of its own under the name.
void replaced(ScheduleFileJournal& t) {
    writeBytes(t.name + ".new", t.oldBytes);
    fs::rename(t.name + ".new", t.name);
}
// Under this journal's name lies the journal of another schedule.
void foreignJournal(ScheduleFileJournal& t) {
    tear(t);
    writeBytes(t.other, t.oldBytes);
    t.leaveJournal(t.other, t.newBytes);
    fs::rename(t.journalOf(t.other).path(), t.journal());
}
void cutShortJournal(ScheduleFileJournal& t) {
    tear(t);
    fs::resize_file(t.journal(), fs::file_size(t.journal()) - 1);
}

class ScheduleFileRecovery : public ScheduleFileJournal,
                             public testing::WithParamInterface<Recovery> {};

// A journal written for this very file, as it still is, finishes the
// rewrite: the start loads the new table, bs.dat holds it, and the file as
// the start found it, if it was not whole, is kept (as bs.dat.bak, or in the
// state folder where its folder takes no new file). Any other journal is
// never applied: one for this path whose file was replaced, or that was cut
// short, goes; another schedule's stays.
TEST_P(ScheduleFileRecovery, FinishesARewriteOnlyWithItsOwnJournal) {
    const Recovery& c = GetParam();
    leaveJournal(name, newBytes);
    c.arrange(*this);
    const std::string found = readBytes(name);
    if (c.closedFolder) {
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    }
    fs::create_symlink(name, link);
    int code = -1;
    const TItmArray items = start(c.throughLink ? link : name, code);

    EXPECT_EQ(code, -1);
    EXPECT_EQ(tableOf(savedBytes(items, Today)), c.loads);
    EXPECT_EQ(tableOf(readBytes(name)), c.loads);
    std::set<std::string> besideFile = {"bs.dat"};
    std::set<std::string> inState;
    if (*c.kept != '\0') {
        const std::string kept = c.closedFolder ? keptCopy() : name + ".bak";
        EXPECT_EQ(readBytes(kept), found);
        EXPECT_EQ(tableOf(readBytes(kept)), c.kept);
        (c.closedFolder ? inState : besideFile).insert(nameOf(kept));
    }
    if (c.journalStays) {
        inState.insert(nameOf(journal()));
    }
    EXPECT_EQ(namesIn(folder), besideFile);
    EXPECT_EQ(namesIn(state), inState);
}

INSTANTIATE_TEST_SUITE_P(
    Kills, ScheduleFileRecovery,
    testing::Values(
        Recovery{"TornInAClosedFolder", true, false, tear, "new", "torn", false},
        Recovery{"UntouchedInAClosedFolder", true, false, untouched, "new", "old", false},
        Recovery{"RewrittenInAClosedFolder", true, false, rewritten, "new", "", false},
        Recovery{"TornInAnOpenFolder", false, false, tear, "new", "torn", false},
        Recovery{"TornThroughALink", true, true, tear, "new", "torn", false},
        Recovery{"ReplacedSince", false, false, replaced, "old", "", false},
        Recovery{"CutShortJournal", true, false, cutShortJournal, "torn", "", false},
        Recovery{"AnotherSchedulesJournal", true, false, foreignJournal, "torn", "", true}),
    [](const auto& p) { return std::string(p.param.name); });

// A journal that cannot be applied, here because bs.dat may no longer be
// written, fails the load with "文件存取错误" and stays with the file as it
// was; the start after the file may be written again finishes the rewrite.
TEST_F(ScheduleFileJournal, AJournalThatCannotBeAppliedFailsTheLoadAndStays) {
    leaveJournal(name, newBytes);
    tear(*this);
    ASSERT_EQ(chmod(name.c_str(), 0444), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    int code = -1;
    EXPECT_TRUE(start(name, code).empty());
    EXPECT_EQ(code, EInOutError::AccessDenied);
    EXPECT_EQ(readBytes(name), torn);
    EXPECT_TRUE(fs::exists(journal()));

    ASSERT_EQ(chmod(name.c_str(), 0666), 0);
    EXPECT_EQ(tableOf(savedBytes(start(name, code), Today)), "new");
    EXPECT_EQ(code, -1);
    EXPECT_EQ(readBytes(name), newBytes);
    EXPECT_FALSE(fs::exists(journal()));
}

std::string littleEndian(std::uint64_t value, std::size_t bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

// The journal is named after the file and a hash of its resolved path; it
// holds a header (its magic, the path's length, the file's inode, the
// content's length, the path) and then the content, and only its user may
// read it.
TEST_F(ScheduleFileJournal, HoldsAHeaderNamingTheFileAndThenTheWholeContent) {
    leaveJournal(name, newBytes);
    const std::string resolved = resolvedPath(name);
    const std::string expected = "VMJOURN1" + littleEndian(resolved.size(), 4) +
                                 littleEndian(statOf(name).st_ino, 8) +
                                 littleEndian(newBytes.size(), 8) + resolved + newBytes;
    EXPECT_EQ(readBytes(journal()), expected);
    EXPECT_EQ(statOf(journal()).st_mode & 07777, 0600u);
    EXPECT_EQ(statOf(state).st_mode & 07777, 0700u);
    const std::string journalName = nameOf(journal());
    EXPECT_TRUE(journalName.starts_with("bs.dat.")) << journalName;
    EXPECT_TRUE(journalName.ends_with(".journal")) << journalName;
    EXPECT_EQ(namesIn(state), std::set<std::string>{journalName});

    // Another folder's bs.dat has a journal of its own.
    const std::string another = dir.file("bs.dat");
    writeBytes(another, oldBytes);
    EXPECT_NE(nameOf(journalOf(another).path()), journalName);
}

// In the state folder, the start removes what a journal or a kept copy of
// this schedule left unfinished, and nothing else.
TEST_F(ScheduleFileJournal, TheStartRemovesWhatAnUnfinishedJournalLeft) {
    writeBytes(other, oldBytes);
    const std::string journalName = nameOf(journal());
    const std::string keptName = nameOf(keptCopy());
    const std::string otherJournal = nameOf(journalOf(other).path());
    const std::set<std::string> leftovers = {journalName + ".saving.Ab3xY9",
                                             keptName + ".saving.000000"};
    const std::set<std::string> others = {keptName, "notes", journalName + ".saving.ab",
                                          otherJournal + ".saving.Ab3xY9"};
    {
        Unprivileged nobody(dir.path().string());
        fs::create_directory(state);
        for (const auto& n : leftovers) {
            writeBytes(state + n, "left by a kill");
        }
        for (const auto& n : others) {
            writeBytes(state + n, "kept");
        }
    }
    int code = -1;
    EXPECT_EQ(tableOf(savedBytes(start(name, code), Today)), "old");
    EXPECT_EQ(code, -1);
    EXPECT_EQ(namesIn(state), others);
}

} // namespace
