#include "core/JournalNotice.h"
#include "core/ScheduleJournal.h"
#include "core/system/FileDescriptor.h"
#include "core/system/FilePaths.h"
#include "core/system/Fnv1a.h"
#include "tests/core/ScheduleFileFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RecordedActivity.h"
#include "tests/support/Unprivileged.h"

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Kind = JournalNotice::Kind;

constexpr std::size_t page = 4096;

std::string littleEndian(std::uint64_t value, std::size_t bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

// A start after a kill in the middle of a rewrite in place: bs.dat in its
// folder, the journal the rewrite left in the user's state folder, and the
// start (removeLeftovers, then load) as nobody when the test runs as root.
// The old table takes three pages and a part of a fourth; the rewrite makes
// it longer, or, where a case says so, shorter. What the start tells on the
// terminal is kept in `told`, what it records in `recorded`.
class ScheduleFileJournal : public ScheduleFileFixture {
public:
    const fs::path folder = dir.path() / "schedule";
    const std::string name = (folder / "bs.dat").string();
    const std::string state = (dir.path() / "state").string() + "/";
    // Another schedule, whose resolved path is as long as this one's, and a
    // link to this one.
    const std::string other = (dir.path() / "schedul2" / "bs.dat").string();
    const std::string link = dir.file("link.dat");
    const std::string oldBytes = savedBytes(entries(40, "old "), Today);
    const std::string longer = savedBytes(entries(50, "new "), Today);
    const std::string shorter = savedBytes(entries(30, "new "), Today);
    std::vector<JournalNotice> told;
    RecordedActivity recorded;

    ScheduleFileJournal() {
        fs::create_directory(folder);
        fs::create_directory(fs::path(other).parent_path());
        writeBytes(name, oldBytes);
        chmod(name.c_str(), 0666);
        chmod(folder.c_str(), 0777);
        setJournalNoticeReceiver([this](const JournalNotice& n) { told.push_back(n); });
    }
    ~ScheduleFileJournal() override { setJournalNoticeReceiver({}); }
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
        const FileDescriptor old(open(target.c_str(), O_RDONLY | O_CLOEXEC));
        journalOf(target).write(old.get(), content.size(),
                                [&](ByteSink& out) { out.write(content.data(), content.size()); });
    }

    // The file after the rewrite to `content` wrote its first `written`
    // bytes over the old one.
    std::string tornAt(const std::string& content, std::size_t written) const {
        return content.substr(0, written) +
               (written < oldBytes.size() ? oldBytes.substr(written) : std::string());
    }

    // The start; `code` gets the load's error code, -1 for none.
    TItmArray start(const std::string& at, int& code) {
        ScheduleFile f(at, state);
        return startWith(f, code);
    }
    TItmArray startWith(ScheduleFile& f, int& code) {
        Unprivileged nobody(dir.path().string());
        f.removeLeftovers();
        TItmArray items;
        code = ioErrorOf([&] { f.load(items, Today); });
        return items;
    }

    std::set<Kind> toldKinds() const {
        std::set<Kind> kinds;
        for (const JournalNotice& n : told) {
            kinds.insert(n.kind);
        }
        return kinds;
    }
};

struct Recovery {
    const char* name;
    bool shrinks;      // the rewrite makes the table shorter
    bool closedFolder; // takes no new file
    bool throughLink;  // the start names bs.dat through a link
    // What the kill left, once the journal is complete: the file and the journal.
    void (*arrange)(ScheduleFileJournal&, const std::string& content);
    bool applies;      // the start loads the journal's content and bs.dat holds it
    bool kept;         // the file as the start found it is kept
    bool journalStays; // and is named on the terminal
};

std::ostream& operator<<(std::ostream& os, const Recovery& c) {
    return os << c.name;
}

void untouched(ScheduleFileJournal&, const std::string&) {}
void firstPage(ScheduleFileJournal& t, const std::string& content) {
    writeBytes(t.name, t.tornAt(content, page));
}
void twoPages(ScheduleFileJournal& t, const std::string& content) {
    writeBytes(t.name, t.tornAt(content, 2 * page));
}
void threePages(ScheduleFileJournal& t, const std::string& content) {
    writeBytes(t.name, t.tornAt(content, 3 * page));
}
void beyondTheOldEnd(ScheduleFileJournal& t, const std::string& content) {
    writeBytes(t.name, t.tornAt(content, 4 * page));
}
void allButTheCut(ScheduleFileJournal& t, const std::string& content) {
    writeBytes(t.name, t.tornAt(content, content.size()));
}
void rewritten(ScheduleFileJournal& t, const std::string& content) {
    writeBytes(t.name, content);
}
// The old table saved anew in one step, as a start with the folder open
// again would: a file of its own under the name.
void replaced(ScheduleFileJournal& t, const std::string&) {
    writeBytes(t.name + ".new", t.oldBytes);
    fs::rename(t.name + ".new", t.name);
}
// Another program writes a table of its own into the same file.
void writtenAnew(ScheduleFileJournal& t, const std::string&) {
    writeBytes(t.name,
               savedBytes(ScheduleFileFixture::entries(40, "other "), ScheduleFileFixture::Today));
}
// Another program changes one entry in the middle, in place.
void oneEntryChanged(ScheduleFileJournal& t, const std::string&) {
    std::string bytes = t.oldBytes;
    bytes[20 * TItmSize + 1] = 'X';
    writeBytes(t.name, bytes);
}
// Another program adds an entry at the end.
void oneEntryAdded(ScheduleFileJournal& t, const std::string&) {
    writeBytes(t.name, t.oldBytes + t.oldBytes.substr(0, TItmSize));
}
// Under this journal's name lies the journal of another schedule.
void foreignJournal(ScheduleFileJournal& t, const std::string& content) {
    firstPage(t, content);
    writeBytes(t.other, t.oldBytes);
    t.leaveJournal(t.other, content);
    fs::rename(t.journalOf(t.other).path(), t.journal());
}
void cutShortJournal(ScheduleFileJournal& t, const std::string& content) {
    firstPage(t, content);
    fs::resize_file(t.journal(), fs::file_size(t.journal()) - 1);
}
void overlongJournal(ScheduleFileJournal& t, const std::string& content) {
    firstPage(t, content);
    fs::resize_file(t.journal(), fs::file_size(t.journal()) + 1);
}
// A header whose content's length is far beyond any schedule, in a journal
// as long as it says, but sparse.
void hugeJournal(ScheduleFileJournal& t, const std::string& content) {
    firstPage(t, content);
    std::string bytes = readBytes(t.journal());
    const std::uint64_t size = std::uint64_t{TItmSize} << 32;
    const std::size_t header = bytes.size() - content.size();
    bytes.replace(8 + 4 + 8 + 8 + 8, 8, littleEndian(size, 8));
    writeBytes(t.journal(), bytes);
    fs::resize_file(t.journal(), header + size);
}
void garbageJournal(ScheduleFileJournal& t, const std::string& content) {
    firstPage(t, content);
    writeBytes(t.journal(), std::string(5000, '\x5a'));
}

class ScheduleFileRecovery : public ScheduleFileJournal,
                             public testing::WithParamInterface<Recovery> {};

// A journal written for this very file finishes the rewrite in every state
// the rewrite leaves: the start loads the new table, bs.dat holds it, and the
// file as the start found it, if it was not whole, is kept (as bs.dat.bak, or
// in the state folder where its folder takes no new file), and one line
// names the schedule and that copy; the record has a line of the completed
// rewrite. Any other journal is never applied: one
// for this path whose file was replaced or written by another program since,
// one cut short, too long, huge or garbage, another schedule's. It stays
// where it is, one line names it, and the start loads bs.dat as it stands.
TEST_P(ScheduleFileRecovery, FinishesARewriteOnlyWithItsOwnJournalForTheFileAsItWasLeft) {
    const Recovery& c = GetParam();
    const std::string& content = c.shrinks ? shorter : longer;
    leaveJournal(name, content);
    c.arrange(*this, content);
    const std::string found = readBytes(name);
    const struct stat leftJournal = statOf(journal());
    if (c.closedFolder) {
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    }
    fs::create_symlink(name, link);
    int code = -1;
    const TItmArray items = start(c.throughLink ? link : name, code);

    EXPECT_EQ(code, -1);
    const std::string loads = c.applies ? content : found;
    EXPECT_TRUE(savedBytes(items, Today) == loads) << items.size() << " entries";
    EXPECT_TRUE(readBytes(name) == loads);
    std::set<std::string> besideFile = {"bs.dat"};
    std::set<std::string> inState;
    if (c.kept) {
        const std::string kept = c.closedFolder ? keptCopy() : name + ".bak";
        EXPECT_TRUE(readBytes(kept) == found);
        (c.closedFolder ? inState : besideFile).insert(nameOf(kept));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].kind, Kind::Applied);
        EXPECT_EQ(told[0].keptCopy, kept);
        EXPECT_NE(told[0].line().find(c.throughLink ? link : name), std::string::npos)
            << told[0].line();
        EXPECT_NE(told[0].line().find(kept), std::string::npos) << told[0].line();
    }
    if (c.journalStays) {
        inState.insert(nameOf(journal()));
        const struct stat now = statOf(journal());
        EXPECT_EQ(now.st_ino, leftJournal.st_ino);
        EXPECT_EQ(now.st_size, leftJournal.st_size);
        EXPECT_EQ(now.st_mtim.tv_nsec, leftJournal.st_mtim.tv_nsec);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].kind, Kind::Left);
        EXPECT_NE(told[0].line().find(journal()), std::string::npos) << told[0].line();
    }
    if (!c.kept && !c.journalStays) {
        EXPECT_TRUE(told.empty()) << told[0].line();
    }
    ASSERT_EQ(recorded.lines.size(), c.kept ? 1u : 0u);
    if (c.kept) {
        EXPECT_EQ(recorded.lines[0].fields.at("VELMORA_JOURNAL"), "interrupted");
        EXPECT_EQ(recorded.lines[0].fields.at("VELMORA_SCHEDULE"), c.throughLink ? link : name);
    }
    EXPECT_EQ(namesIn(folder), besideFile);
    EXPECT_EQ(namesIn(state), inState);
}

INSTANTIATE_TEST_SUITE_P(
    Kills, ScheduleFileRecovery,
    testing::Values(
        // Every state the rewrite leaves, growing and shrinking the table.
        Recovery{"Untouched", false, true, false, untouched, true, true, false},
        Recovery{"FirstPageWritten", false, true, false, firstPage, true, true, false},
        Recovery{"ThreePagesWritten", false, true, false, threePages, true, true, false},
        Recovery{"WrittenBeyondTheOldEnd", false, true, false, beyondTheOldEnd, true, true, false},
        Recovery{"Rewritten", false, true, false, rewritten, true, false, false},
        Recovery{"ShrinkingUntouched", true, true, false, untouched, true, true, false},
        Recovery{"ShrinkingTwoPagesWritten", true, true, false, twoPages, true, true, false},
        Recovery{"ShrinkingAllButTheCut", true, true, false, allButTheCut, true, true, false},
        Recovery{"ShrinkingRewritten", true, true, false, rewritten, true, false, false},
        Recovery{"TornInAnOpenFolder", false, false, false, threePages, true, true, false},
        Recovery{"TornThroughALink", false, true, true, firstPage, true, true, false},
        // What another program did to the file since.
        Recovery{"ReplacedSince", false, false, false, replaced, false, false, true},
        Recovery{"WrittenAnewInPlace", false, true, false, writtenAnew, false, false, true},
        Recovery{"OneEntryChangedInPlace", false, true, false, oneEntryChanged, false, false, true},
        Recovery{"OneEntryAdded", true, true, false, oneEntryAdded, false, false, true},
        // Journals that are not this file's.
        Recovery{"AnotherSchedulesJournal", false, true, false, foreignJournal, false, false, true},
        Recovery{"CutShortJournal", false, true, false, cutShortJournal, false, false, true},
        Recovery{"OverlongJournal", false, true, false, overlongJournal, false, false, true},
        Recovery{"HugeJournal", false, true, false, hugeJournal, false, false, true},
        Recovery{"GarbageJournal", false, true, false, garbageJournal, false, false, true}),
    [](const auto& p) { return std::string(p.param.name); });

// Whose journal and folder may be read: only the user's own, neither open
// to others nor reached through a link.
struct Ownership {
    const char* name;
    bool needsRoot; // acts as another user
    void (*arrange)(ScheduleFileJournal&);
};

std::ostream& operator<<(std::ostream& os, const Ownership& c) {
    return os << c.name;
}

class ScheduleFileOwnership : public ScheduleFileJournal,
                              public testing::WithParamInterface<Ownership> {};

// As root, the test plays the other user; the start is nobody's. The
// folders and files made here stand beside the journal the user left.
void strangersFolder(ScheduleFileJournal& t) {
    const std::string bytes = readBytes(t.journal());
    fs::remove_all(t.state);
    fs::create_directory(t.state);
    chmod(t.state.c_str(), 0755);
    writeBytes(t.journal(), bytes);
    chmod(t.journal().c_str(), 0644);
}
void folderOpenToOthers(ScheduleFileJournal& t) {
    chmod(t.state.c_str(), 0777);
}
void strangersFile(ScheduleFileJournal& t) {
    const std::string bytes = readBytes(t.journal());
    fs::remove(t.journal());
    writeBytes(t.journal(), bytes);
    chmod(t.journal().c_str(), 0644);
}
void fileOpenToOthers(ScheduleFileJournal& t) {
    chmod(t.journal().c_str(), 0666);
}
void linkToAJournal(ScheduleFileJournal& t) {
    const fs::path top = fs::path(t.name).parent_path().parent_path();
    Unprivileged nobody(top.string());
    const std::string elsewhere = (top / "elsewhere.journal").string();
    fs::rename(t.journal(), elsewhere);
    fs::create_symlink(elsewhere, t.journal());
}
void fifo(ScheduleFileJournal& t) {
    Unprivileged nobody(fs::path(t.name).parent_path().parent_path().string());
    fs::remove(t.journal());
    mkfifo(t.journal().c_str(), 0600);
}

TEST_P(ScheduleFileOwnership, AJournalThatIsNotTheUsersOwnIsNeverRead) {
    const Ownership& c = GetParam();
    if (c.needsRoot && geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    leaveJournal(name, longer);
    firstPage(*this, longer);
    c.arrange(*this);
    const std::string found = readBytes(name);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    int code = -1;
    const TItmArray items = start(name, code);
    EXPECT_EQ(code, -1);
    EXPECT_TRUE(savedBytes(items, Today) == found);
    EXPECT_TRUE(readBytes(name) == found);
    EXPECT_FALSE(fs::exists(keptCopy()));
    EXPECT_TRUE(fs::exists(fs::symlink_status(journal())));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, Kind::Refused);
    EXPECT_NE(told[0].line().find(journal()), std::string::npos) << told[0].line();
}

INSTANTIATE_TEST_SUITE_P(
    Strangers, ScheduleFileOwnership,
    testing::Values(Ownership{"AnotherUsersFolder", true, strangersFolder},
                    Ownership{"AFolderOthersMayWrite", false, folderOpenToOthers},
                    Ownership{"AnotherUsersJournal", true, strangersFile},
                    Ownership{"AJournalOthersMayWrite", false, fileOpenToOthers},
                    Ownership{"ALinkToAJournal", false, linkToAJournal},
                    Ownership{"AFifo", false, fifo}),
    [](const auto& p) { return std::string(p.param.name); });

// A kept copy in the state folder that is a link is replaced, never followed.
TEST_F(ScheduleFileJournal, AKeptCopyThatIsALinkIsReplacedNotFollowed) {
    leaveJournal(name, longer);
    firstPage(*this, longer);
    const std::string found = readBytes(name);
    const std::string victim = dir.file("victim");
    writeBytes(victim, "kept as it is");
    fs::create_symlink(victim, keptCopy());
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    int code = -1;
    EXPECT_TRUE(savedBytes(start(name, code), Today) == longer);
    EXPECT_EQ(readBytes(victim), "kept as it is");
    EXPECT_FALSE(fs::is_symlink(keptCopy()));
    EXPECT_TRUE(readBytes(keptCopy()) == found);
}

// A start killed while it rewrites the file from the journal leaves the file
// torn further and the copy it kept of the file as it found it. The next
// start keeps that copy, which bears the journal's time; a copy of another
// journal is replaced.
TEST_F(ScheduleFileJournal, TheCopyKeptOfTheFileIsMadeOncePerJournal) {
    leaveJournal(name, longer);
    firstPage(*this, longer);
    const std::string found = readBytes(name);
    const struct stat journalStat = statOf(journal());
    const timespec times[2] = {{0, UTIME_OMIT}, journalStat.st_mtim};
    {
        Unprivileged nobody(dir.path().string());
        writeBytes(keptCopy(), found);
        ASSERT_EQ(utimensat(AT_FDCWD, keptCopy().c_str(), times, 0), 0);
    }
    writeBytes(name, tornAt(longer, 3 * page));
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    int code = -1;
    EXPECT_TRUE(savedBytes(start(name, code), Today) == longer);
    EXPECT_TRUE(readBytes(name) == longer);
    EXPECT_TRUE(readBytes(keptCopy()) == found);

    // The copy of an earlier journal, of another time, goes.
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    writeBytes(name, oldBytes);
    leaveJournal(name, longer);
    threePages(*this, longer);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    EXPECT_TRUE(savedBytes(start(name, code), Today) == longer);
    EXPECT_TRUE(readBytes(keptCopy()) == tornAt(longer, 3 * page));
}

// A journal that cannot be written back, here because bs.dat may no longer
// be written, gives the table its content, the newest the user saved, and
// stays with the file as it was; the load says that the last save is not on
// disk yet. The next save finishes it first, then saves the table: nothing
// of either is lost.
TEST_F(ScheduleFileJournal, AJournalThatCannotBeWrittenBackFillsTheTableAndTheNextSaveFinishesIt) {
    leaveJournal(name, longer);
    firstPage(*this, longer);
    const std::string found = readBytes(name);
    ASSERT_EQ(chmod(name.c_str(), 0444), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    ScheduleFile f(name, state);
    int code = -1;
    TItmArray items = startWith(f, code);
    EXPECT_EQ(code, EInOutError::AccessDenied);
    EXPECT_EQ(ansi::toUtf8(EInOutError::saveNotOnDisk(EACCES).message()),
              "上次保存尚未写入磁盘，将在下次保存时完成");
    EXPECT_TRUE(savedBytes(items, Today) == longer);
    EXPECT_TRUE(readBytes(name) == found);
    EXPECT_TRUE(fs::exists(journal()));
    EXPECT_EQ(toldKinds(), std::set<Kind>{Kind::Unwritten});

    items.push_back(entryOf("one more", Today + 0.5, "/more.wav"));
    const auto save = [&] {
        Unprivileged nobody(dir.path().string());
        return ioErrorOf([&] { f.save(items, Today); });
    };
    EXPECT_EQ(save(), EInOutError::AccessDenied);
    EXPECT_TRUE(readBytes(name) == found);
    EXPECT_TRUE(fs::exists(journal()));

    ASSERT_EQ(chmod(name.c_str(), 0666), 0);
    EXPECT_EQ(save(), -1);
    EXPECT_TRUE(readBytes(name) == savedBytes(items, Today));
    EXPECT_FALSE(fs::exists(journal()));
    EXPECT_TRUE(readBytes(keptCopy()) == found);
    EXPECT_EQ(toldKinds(), (std::set<Kind>{Kind::Unwritten, Kind::Applied}));
}

// The same over the file size limit, where the copy kept of the file cannot
// be written: a start after the limit is lifted finishes the rewrite.
TEST_F(ScheduleFileJournal, AJournalOverTheFileSizeLimitFillsTheTableAndStays) {
    leaveJournal(name, longer);
    firstPage(*this, longer);
    const std::string found = readBytes(name);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    int code = -1;
    TItmArray items;
    {
        FileSizeLimit limit(page);
        items = start(name, code);
    }
    EXPECT_EQ(code, EInOutError::DiskFull);
    EXPECT_TRUE(savedBytes(items, Today) == longer);
    EXPECT_TRUE(readBytes(name) == found);
    EXPECT_TRUE(fs::exists(journal()));

    EXPECT_TRUE(savedBytes(start(name, code), Today) == longer);
    EXPECT_EQ(code, -1);
    EXPECT_TRUE(readBytes(name) == longer);
    EXPECT_FALSE(fs::exists(journal()));
}

// The journal of the first form (magic, the path's length, the inode, the
// content's length, the path, the content) is applied as before, for the
// file with that inode, whatever state it is in; first it is written anew
// in this form, so that a start killed meanwhile finds a journal that knows
// the file's states. One for another inode stays.
TEST_F(ScheduleFileJournal, AJournalOfTheFirstFormIsAppliedToItsInode) {
    const auto firstForm = [&](std::uint64_t inode) {
        const std::string resolved = resolvedPath(name);
        Unprivileged nobody(dir.path().string());
        fs::create_directory(state);
        chmod(state.c_str(), 0700);
        writeBytes(journal(), "VMJOURN1" + littleEndian(resolved.size(), 4) +
                                  littleEndian(inode, 8) + littleEndian(longer.size(), 8) +
                                  resolved + longer);
        chmod(journal().c_str(), 0600);
    };
    const std::string torn =
        oldBytes.substr(0, 100) + longer.substr(100, 5000) + oldBytes.substr(5100);
    writeBytes(name, torn);
    firstForm(statOf(name).st_ino + 1);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    int code = -1;
    EXPECT_TRUE(savedBytes(start(name, code), Today) == torn);
    EXPECT_EQ(toldKinds(), std::set<Kind>{Kind::Left});

    // A start that cannot finish it leaves it in the new form.
    told.clear();
    firstForm(statOf(name).st_ino);
    ASSERT_EQ(chmod(name.c_str(), 0444), 0);
    EXPECT_TRUE(savedBytes(start(name, code), Today) == longer);
    EXPECT_EQ(code, EInOutError::AccessDenied);
    EXPECT_EQ(readBytes(journal()).substr(0, 8), "VMJOURN2");
    EXPECT_TRUE(readBytes(name) == torn);

    told.clear();
    ASSERT_EQ(chmod(name.c_str(), 0666), 0);
    EXPECT_TRUE(savedBytes(start(name, code), Today) == longer);
    EXPECT_EQ(code, -1);
    EXPECT_TRUE(readBytes(name) == longer);
    EXPECT_TRUE(readBytes(keptCopy()) == torn);
    EXPECT_FALSE(fs::exists(journal()));
    EXPECT_EQ(toldKinds(), std::set<Kind>{Kind::Applied});
}

// The journal is named after the file and a hash of its resolved path; it
// holds a header (its magic, the path's length, the file's device, inode
// and length, the content's length, the path, the FNV-1a hash of each 4 KiB
// page of the file, the one where a shorter content ends cut there) and then
// the content, and only its user may read it.
TEST_F(ScheduleFileJournal, HoldsAHeaderTellingTheFileAndThenTheWholeContent) {
    const std::string resolved = resolvedPath(name);
    const struct stat st = statOf(name);
    const auto header = [&](const std::string& content, const std::vector<std::size_t>& ends) {
        std::string h = "VMJOURN2" + littleEndian(resolved.size(), 4) + littleEndian(st.st_dev, 8) +
                        littleEndian(st.st_ino, 8) + littleEndian(oldBytes.size(), 8) +
                        littleEndian(content.size(), 8) + resolved;
        std::size_t start = 0;
        for (const std::size_t end : ends) {
            h += littleEndian(Fnv1a::of(std::string_view(oldBytes).substr(start, end - start)), 8);
            start = end;
        }
        return h;
    };
    leaveJournal(name, longer);
    EXPECT_TRUE(readBytes(journal()) ==
                header(longer, {page, 2 * page, 3 * page, oldBytes.size()}) + longer);
    leaveJournal(name, shorter);
    EXPECT_TRUE(readBytes(journal()) ==
                header(shorter, {page, 2 * page, shorter.size(), 3 * page, oldBytes.size()}) +
                    shorter);
    EXPECT_EQ(statOf(journal()).st_mode & 07777, 0600u);
    EXPECT_EQ(statOf(state).st_mode & 07777, 0700u);
    const std::string journalName = nameOf(journal());
    EXPECT_EQ(journalName, "bs.dat." + Fnv1a::hexOf(resolved) + ".journal");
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
    EXPECT_TRUE(savedBytes(start(name, code), Today) == oldBytes);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(namesIn(state), others);
}

} // namespace
