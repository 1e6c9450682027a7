/*
 * Checks what saving a schedule leaves on disk: the bytes of the records, and the names, modes and
 * links around them. A typical test seeds bs.dat with raw bytes, loads it, saves under a chosen
 * day number and compares the file with bytes built by RecordBytes. The day matters because the
 * file holds times relative to it while the table holds absolute ones, so loading and saving under
 * different days changes the stored numbers. Directory listings after a save show that no helper
 * file stays behind.
 */
#include "tests/core/ScheduleFileFixture.h"
#include "tests/support/RecordBytes.h"

#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using ScheduleFileSave = ScheduleFileFixture;

// Follows symlinks, since it uses stat, and masks off the file type bits so that the result
// compares directly with a value such as 0644.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Times whose sum with a day number, and back, are exact, so that a record can
// be compared byte for byte after a load and a save.
const std::string fixture = RecordBytes()
                                .title("morning")
                                .put(8, "\x01\x02")
                                .put(RecordBytes::Fill1At, "abcde")
                                .stored(0.3125)
                                .ring("/home/u/ring.wav")
                                .put(90, "old path bytes")
                                .put(RecordBytes::Fill2At, "\xF0\xF1\xF2\xF3\xF4\xF5\xF6")
                                .str() +
                            RecordBytes()
                                .title("\xB1\xA8\xCA\xB1")
                                .stored(-0.25)
                                .ring("/r.mp3")
                                .put(RecordBytes::Fill1At, "\xFF\xFF\xFF\xFF\xFF")
                                .str() +
                            RecordBytes().title(std::string(50, 'L')).stored(1.75).str();

TEST_F(ScheduleFileSave, CreatesAMissingFile) {
    // The expected mode depends on the umask: 0666 without the bits of 022 gives 0644. The mask
    // belongs to the whole process, so it is put back before the checks.
    const mode_t oldMask = umask(022);
    const TItmArray items{entryOf("a", Today + 0.5, "/a.wav"), entryOf("b", Today + 0.75, "")};
    file.save(items, Today);
    umask(oldMask);
    EXPECT_EQ(readBytes(path), savedBytes(items, Today));
    EXPECT_EQ(modeOf(path), 0644u);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"bs.dat"});
}

TEST_F(ScheduleFileSave, StoresTimesRelativeToTheDayItIsGiven) {
    const TItmArray items{entryOf("today", Today + 0.5, ""), entryOf("later", Today + 1.25, ""),
                          entryOf("before", Today - 0.75, ""), entryOf("zero", 0.0, "")};
    file.save(items, Today);
    const std::string bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), 4 * TItmSize);
    // Each value is the entry's time minus Today. A time of 0.0 gets no special treatment and is
    // stored as -Today.
    const double expected[] = {0.5, 1.25, -0.75, -Today};
    for (std::size_t i = 0; i < 4; ++i) {
        double stored = 0;
        // Copied out with memcpy because a record's time need not lie at an address aligned for a
        // double.
        std::memcpy(&stored, bytes.data() + i * TItmSize + RecordBytes::TimeAt, sizeof stored);
        EXPECT_EQ(stored, expected[i]) << i;
    }
    EXPECT_EQ(items[1].time, Today + 1.25);
}

// Stored 0.75 loads as Today + 0.75. Saved a day later it becomes 0.75 - 1 = -0.25, and loading
// that under Today + 1 gives the same moment again, 18:00 on the first day.
TEST_F(ScheduleFileSave, ALaterDayStoresValuesBelowZero) {
    writeBytes(path, RecordBytes().stored(0.75).str());
    const auto items = load();
    file.save(items, Today + 1);
    ScheduleFile next(path);
    TItmArray reloaded;
    next.load(reloaded, Today + 1);
    ASSERT_EQ(reloaded.size(), 1u);
    EXPECT_EQ(reloaded[0].time, Today + 0.75);
    EXPECT_EQ(formatDateTime(reloaded[0].time), "2024-05-10 18:00:00");
    double stored = 0;
    std::memcpy(&stored, readBytes(path).data() + RecordBytes::TimeAt, sizeof stored);
    EXPECT_EQ(stored, -0.25);
}

// The done flag lives in memory alone: the save writes zero for the marked entry too, leaves the
// table's flag set, and a reload starts with it cleared.
TEST_F(ScheduleFileSave, NeverStoresDone) {
    TItmArray items{entryOf("a", Today + 0.5, ""), entryOf("b", Today + 0.5, "")};
    items.setDone(0, true);
    file.save(items, Today);
    const std::string bytes = readBytes(path);
    EXPECT_EQ(bytes[RecordBytes::DoneAt], '\0');
    EXPECT_EQ(bytes[TItmSize + RecordBytes::DoneAt], '\0');
    EXPECT_TRUE(items[0].done);
    EXPECT_FALSE(load()[0].done);
}

// The fixture puts bytes behind the texts and into the fill areas, so this fails if a load or save
// clears or normalises them. Its three records are whole, hence no .bak.
TEST_F(ScheduleFileSave, AfterALoadWritesEveryByteAsItWasRead) {
    writeBytes(path, fixture);
    const auto items = load();
    ASSERT_EQ(items.size(), 3u);
    file.save(items, Today);
    EXPECT_EQ(readBytes(path), fixture);
    EXPECT_FALSE(fs::exists(path + ".bak"));
}

TEST_F(ScheduleFileSave, KeepsTheBytesBehindAReplacedText) {
    TItmArray items{entryOf("a long title", Today + 0.5, "/long/ring/path.wav")};
    // The entry is copied before its texts are assigned, so the old bytes behind them come along.
    TItm replaced = items[0];
    replaced.title.assign("short");
    replaced.ring.assign("/x");
    items.set(0, replaced);
    file.save(items, Today);
    const std::string bytes = readBytes(path);
    // Offset 1 skips the length byte. The 5 bytes of "short" cover "a lon" of "a long title",
    // which leaves "g title" behind them.
    EXPECT_EQ(bytes.substr(1, 12), "shortg title");
    EXPECT_EQ(bytes.substr(RecordBytes::RingAt + 1, 19), "/xong/ring/path.wav");
}

TEST_F(ScheduleFileSave, AnEmptyTableWritesAnEmptyFile) {
    writeBytes(path, fixture);
    load();
    file.save({}, Today);
    EXPECT_EQ(readBytes(path), "");
}

// The 100 extra bytes are less than a record, so the load yields three entries. The first save
// drops the tail and keeps the complete old file as .bak.
TEST_F(ScheduleFileSave, DropsAPartialRecordAndKeepsTheOldFileOnce) {
    const std::string old = fixture + std::string(100, '\x7E');
    writeBytes(path, old);
    auto items = load();
    ASSERT_EQ(items.size(), 3u);
    file.save(items, Today);
    EXPECT_EQ(readBytes(path), fixture);
    EXPECT_EQ(readBytes(path + ".bak"), old);

    // A second save with two entries must leave .bak alone; otherwise the file already stripped of
    // its tail would replace the only copy of those 100 bytes.
    items.erase(items.size() - 1);
    file.save(items, Today);
    EXPECT_EQ(readBytes(path), fixture.substr(0, 2 * TItmSize));
    EXPECT_EQ(readBytes(path + ".bak"), old);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"bs.dat", "bs.dat.bak"}));
}

class ScheduleFilePermissions : public ScheduleFileFixture,
                                public testing::WithParamInterface<mode_t> {};

TEST_P(ScheduleFilePermissions, AreKept) {
    writeBytes(path, fixture);
    ASSERT_EQ(chmod(path.c_str(), GetParam()), 0);
    file.save({entryOf("a", Today, "")}, Today);
    EXPECT_EQ(modeOf(path), GetParam());
    // A mode such as 0222 denies reading to an ordinary user, so the file is opened up before its
    // size is checked, and after its mode was.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(readBytes(path).size(), TItmSize);
}

// With a umask of 022, 0664 would shrink to 0644 if it were merely requested at creation, so that
// case shows the mode is really carried over.
INSTANTIATE_TEST_SUITE_P(Modes, ScheduleFilePermissions,
                         testing::Values(0640, 0600, 0664, 0604, 0222, 0750));

struct LinkCase {
    const char* name;
    const char* link; // where bs.dat points, from its directory
    bool absolute;
};

std::ostream& operator<<(std::ostream& os, const LinkCase& c) {
    return os << c.name;
}

class ScheduleFileLink : public ScheduleFileFixture,
                         public testing::WithParamInterface<LinkCase> {};

// bs.dat leads to data/real.dat, directly or through data/hop.
TEST_P(ScheduleFileLink, WritesTheTargetAndKeepsTheLink) {
    fs::create_directory(dir.path() / "data");
    const std::string target = dir.file("data/real.dat");
    writeBytes(target, fixture);
    // The hop's target is relative to data, where the hop lies. Resolving it from the folder of
    // bs.dat would miss data/real.dat.
    fs::create_symlink("real.dat", dir.path() / "data" / "hop");
    const std::string link = GetParam().absolute ? dir.file(GetParam().link) : GetParam().link;
    fs::create_symlink(link, path);
    const TItmArray items{entryOf("new", Today + 0.5, "/n.wav")};
    file.save(items, Today);
    EXPECT_TRUE(fs::is_symlink(path));
    // The link's text must stay as written, so a relative link may not turn into an absolute one.
    EXPECT_EQ(fs::read_symlink(path), link);
    EXPECT_TRUE(fs::is_symlink(dir.path() / "data" / "hop"));
    EXPECT_EQ(readBytes(target), RecordBytes::savedFrom(items[0], Today).str());
    EXPECT_EQ(namesIn(dir.path() / "data"), (std::set<std::string>{"hop", "real.dat"}));
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"bs.dat", "data"}));
}

INSTANTIATE_TEST_SUITE_P(Links, ScheduleFileLink,
                         testing::Values(LinkCase{"Relative", "data/real.dat", false},
                                         LinkCase{"Absolute", "data/real.dat", true},
                                         LinkCase{"Chain", "data/hop", false},
                                         LinkCase{"AbsoluteChain", "data/hop", true}),
                         [](const auto& p) { return p.param.name; });

TEST_F(ScheduleFileSave, ThroughALinkFromTheWorkingDirectory) {
    writeBytes(dir.file("real.dat"), fixture);
    fs::create_symlink("real.dat", path);
    const auto cwd = fs::current_path();
    // A bare "bs.dat" has no directory part, so both it and its link resolve from the working
    // directory. That is process-wide state and is restored before the checks.
    fs::current_path(dir.path());
    ScheduleFile here("bs.dat");
    const TItmArray items{entryOf("here", Today + 0.25, "")};
    here.save(items, Today);
    fs::current_path(cwd);
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(readBytes(dir.file("real.dat")), RecordBytes::savedFrom(items[0], Today).str());
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"bs.dat", "real.dat"}));
}

TEST_F(ScheduleFileSave, WritesTheTableOverAFileThatWasReplacedMeanwhile) {
    writeBytes(path, fixture);
    const auto items = load();
    writeBytes(dir.file("other"), std::string(5000, 'o'));
    // The rename puts a different file of 5000 bytes under the name after the load. The save still
    // writes the three loaded records and leaves none of the new content.
    fs::rename(dir.file("other"), path);
    file.save(items, Today);
    EXPECT_EQ(readBytes(path), fixture);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"bs.dat"});
}

TEST_F(ScheduleFileSave, DatesEveryRecordFromTheSameDay) {
    TItmArray items;
    for (int i = 0; i < 600; ++i) {
        items.push_back(entryOf("e" + std::to_string(i), Today + 0.5 + i, ""));
    }
    // With Today + 2 as the day, entry 0 is stored as -1.5, entry 2 as 0.5 and entry 599 as 597.5.
    file.save(items, Today + 2);
    std::string expected;
    for (const TItm& it : items) {
        expected += RecordBytes::savedFrom(it, Today + 2).str();
    }
    EXPECT_EQ(readBytes(path), expected);
}

} // namespace
