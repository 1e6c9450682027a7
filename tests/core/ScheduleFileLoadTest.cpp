/*
 * Writes schedule files from raw record bytes, loads them and checks the resulting table.
 * RecordBytes builds a 328-byte record with chosen fields, and the fixture's load() reads the file
 * dated to Today. A stored time counts days from the day of loading, so the loaded time is that
 * day plus the stored number. Tests that need another day call ScheduleFile::load directly.
 */
#include "tests/core/ScheduleFileFixture.h"
#include "tests/support/RecordBytes.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <ostream>
#include <sys/stat.h>

namespace {

using ScheduleFileLoad = ScheduleFileFixture;

std::string records(int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) {
        bytes += RecordBytes().title("entry " + std::to_string(i)).stored(0.25 * i).str();
    }
    return bytes;
}

TEST_F(ScheduleFileLoad, AMissingFileGivesAnEmptyTable) {
    EXPECT_TRUE(load().empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Linux lets a directory be opened for reading and fails at the first read, so a successful open
// does not prove there is a schedule.
TEST_F(ScheduleFileLoad, ADirectoryNamedLikeTheFileCountsAsNone) {
    std::filesystem::create_directory(path);
    EXPECT_TRUE(load().empty());
}

// Opening a FIFO for reading normally waits for a writer, and none comes here, so an ordinary
// blocking open would hang the test.
TEST_F(ScheduleFileLoad, AFifoNamedLikeTheFileGivesAnEmptyTable) {
    ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
    EXPECT_TRUE(load().empty());
}

class ScheduleFileRecordCount : public ScheduleFileFixture,
                                public testing::WithParamInterface<std::size_t> {};

// The number of records is the file size divided by 328, rounded down.
TEST_P(ScheduleFileRecordCount, CountsWholeRecordsOnly) {
    const std::size_t size = GetParam();
    // For 3 * 328 + 100 = 1084 bytes this makes 3 records; the 100 bytes of filler added next must
    // not become a fourth.
    std::string bytes = records(static_cast<int>(size / TItmSize));
    bytes += std::string(size % TItmSize, '\x5A');
    writeBytes(path, bytes);
    const auto items = load();
    ASSERT_EQ(items.size(), size / TItmSize);
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].title.view(), "entry " + std::to_string(i));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScheduleFileRecordCount,
                         testing::Values(0, 1, 100, 327, 328, 329, 656, 3 * 328 + 100,
                                         3 * 328 + 327, 4 * 328));

struct RedateCase {
    double stored;
    const char* loaded;
};

std::ostream& operator<<(std::ostream& os, const RedateCase& c) {
    return os << "stored " << c.stored;
}

class ScheduleFileRedate : public ScheduleFileFixture,
                           public testing::WithParamInterface<RedateCase> {};

TEST_P(ScheduleFileRedate, AddsTheDayOfLoading) {
    writeBytes(path, RecordBytes().title("x").stored(GetParam().stored).str());
    const auto items = load();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].time, Today + GetParam().stored);
    EXPECT_EQ(formatDateTime(items[0].time), GetParam().loaded);
}

// The whole part counts as days: 1.25 is one day and six hours. 0.999988425925926 is 86399 /
// 86400, the day's last second, which must not slip to a neighbouring second when the day is
// added.
INSTANTIATE_TEST_SUITE_P(Stored, ScheduleFileRedate,
                         testing::Values(RedateCase{0.5, "2024-05-10 12:00:00"},
                                         RedateCase{-0.25, "2024-05-09 18:00:00"},
                                         RedateCase{1.25, "2024-05-11 06:00:00"},
                                         RedateCase{0.0, "2024-05-10 00:00:00"},
                                         RedateCase{-1.0, "2024-05-09 00:00:00"},
                                         RedateCase{0.999988425925926, "2024-05-10 23:59:59"}));

TEST_F(ScheduleFileLoad, DatesToTheDayItIsGiven) {
    writeBytes(path, RecordBytes().stored(0.5).str());
    struct DayCase {
        TDateTime day;
        const char* loaded;
    };
    // Day 0 of TDateTime is 1899-12-30, so 0.5 alone reads as noon on that date.
    for (const DayCase c :
         {DayCase{Today + 3, "2024-05-13 12:00:00"}, DayCase{Today - 1, "2024-05-09 12:00:00"},
          DayCase{0, "1899-12-30 12:00:00"}}) {
        ScheduleFile f(path);
        TItmArray items;
        f.load(items, c.day);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].time, c.day + 0.5);
        EXPECT_EQ(formatDateTime(items[0].time), c.loaded);
    }
}

// The records are read in chunks; each is dated to the same day.
TEST_F(ScheduleFileLoad, DatesEveryRecordToTheSameDay) {
    // 5000 records make 1,640,000 bytes; the last is stored as 0.25 * 4999 = 1249.75 and must load
    // as Today + 2 + 1249.75.
    constexpr int count = 5000;
    writeBytes(path, records(count));
    ScheduleFile f(path);
    TItmArray items;
    f.load(items, Today + 2);
    ASSERT_EQ(items.size(), static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < items.size(); ++i) {
        ASSERT_EQ(items[i].time, Today + 2 + 0.25 * static_cast<double>(i)) << i;
    }
}

// The loaded table has room to grow: the next entry added goes where room
// is waiting, instead of the table being copied to make room.
TEST_F(ScheduleFileLoad, LeavesRoomForTheEntriesAddedAfter) {
    writeBytes(path, records(1000));
    TItmArray items = load();
    const std::size_t room = items.capacity();
    ASSERT_GT(room, items.size());
    items.push_back(TItm{});
    // An unchanged capacity shows that push_back did not reallocate.
    EXPECT_EQ(items.capacity(), room);
    EXPECT_EQ(items[999].title.view(), "entry 999");
}

// The done byte is not taken over from the file: 1, 0xFF and 0 alike load as false.
TEST_F(ScheduleFileLoad, TakesNothingAsAnnounced) {
    writeBytes(path, RecordBytes().done(1).str() + RecordBytes().done(0xFF).str() +
                         RecordBytes().done(0).str());
    const auto items = load();
    ASSERT_EQ(items.size(), 3u);
    for (const TItm& it : items) {
        EXPECT_FALSE(it.done);
    }
}

TEST_F(ScheduleFileLoad, KeepsTheFillAndTheBytesBehindTheTexts) {
    // Byte 0 is the title's length and bytes 1 to 4 hold "rise", so offset 5 is the first byte
    // behind the text. view() does not show such bytes, hence the comparison of whole images.
    const RecordBytes rec = RecordBytes()
                                .title("rise")
                                .put(5, "-and-shine")
                                .put(RecordBytes::Fill1At, "\x11\x22\x33\x44\x55")
                                .stored(0.375)
                                .ring("/s/a.wav")
                                .put(74, "\xFE\xFD\xFC")
                                .put(RecordBytes::Fill2At, "\x99\x88\x77\x66\x55\x44\x33");
    writeBytes(path, rec.str());
    const auto items = load();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title.view(), "rise");
    EXPECT_EQ(items[0].ring.view(), "/s/a.wav");
    const std::string expected = RecordBytes(rec).stored(Today + 0.375).str();
    EXPECT_EQ(imageOf(items[0]), expected);
}

// The title has room for 50 characters, but its length byte can say up to 255. Taken as it stands,
// 200 would make view() run on into the fields behind. The ring has room for the full 255.
TEST_F(ScheduleFileLoad, TakesALengthAbove50As50) {
    const std::string title(50, 'T');
    writeBytes(path,
               RecordBytes().put(1, title).titleLength(200).ring(std::string(255, 'R')).str());
    const auto items = load();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title.length, 50);
    EXPECT_EQ(items[0].title.view(), title);
    EXPECT_EQ(items[0].ring.view(), std::string(255, 'R'));
}

// Adding the day changes none of these: NaN and infinity absorb a finite number, and beside -1e300
// the day is too small to alter the sum.
TEST_F(ScheduleFileLoad, TakesTimesAsTheyStand) {
    writeBytes(path, RecordBytes().stored(std::nan("")).str() +
                         RecordBytes().stored(std::numeric_limits<double>::infinity()).str() +
                         RecordBytes().stored(-1e300).str());
    const auto items = load();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(std::isnan(items[0].time));
    EXPECT_EQ(items[1].time, std::numeric_limits<double>::infinity());
    EXPECT_EQ(items[2].time, -1e300);
    EXPECT_EQ(formatDateTime(items[0].time), "0000-00-00 00:00:00");
}

TEST_F(ScheduleFileLoad, LeavesTheFileAsItWas) {
    // Two records and a tail make 660 bytes; the load passes over the last 4 but must not cut them
    // off.
    const std::string bytes = records(2) + "tail";
    writeBytes(path, bytes);
    load();
    EXPECT_EQ(readBytes(path), bytes);
}

} // namespace
