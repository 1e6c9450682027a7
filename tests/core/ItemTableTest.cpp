/*
 * Checks the table of entries: what each operation does to the entries, and what it tells the
 * observers. The tests build a table from short entry lists, change it, then compare its fields or
 * the raw bytes of its records; the bytes also show changes that no field reveals. Two recorders
 * listen before and after each change and write down the size or the day the table has at that
 * moment. The expected lists therefore fix the order of the notifications as well as their
 * content.
 */
#include "core/ItemTable.h"
#include "tests/support/RecordBytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// An entry without its ring path, which the helpers below derive from the title.
struct Entry {
    std::string title;
    TDateTime time;
    bool done;
};

std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << e.title << " " << e.time << (e.done ? " done" : " pending");
}

// An appended entry starts as pending, so its flag is set in a second step. Both steps count as
// changes, which is why a test that counts them reads its start value after this call.
ItemTable tableOf(const std::vector<Entry>& entries) {
    ItemTable table;
    for (const Entry& e : entries) {
        const std::size_t i = table.append(AnsiString::ofBytes(e.title), e.time,
                                           AnsiString::ofBytes("/sounds/" + e.title + ".wav"));
        table.mark(i, e.done);
    }
    return table;
}

// The ring is checked against the title here, so an operation that moves one without the other
// fails in any test that uses this. It has to be EXPECT, as ASSERT cannot be used in a function
// that returns a value.
std::vector<Entry> entriesOf(const ItemTable& table) {
    std::vector<Entry> out;
    for (std::size_t i = 0; i < table.size(); ++i) {
        out.push_back({std::string(table[i].title.view()), table[i].time, table[i].done});
        EXPECT_EQ(table[i].ring.view(), "/sounds/" + out.back().title + ".wav");
    }
    return out;
}

MATCHER_P3(IsEntry, title, time, done, "") {
    return arg.title == title && arg.time == time && arg.done == done;
}

// An appended entry is pending and every byte of it but its texts and time
// is zero; the entries before it stay as they were.
TEST(ItemTable, AppendAddsAPendingEntryAtTheEnd) {
    ItemTable table = tableOf({{"A", 45351.25, true}});
    // append returns the index of the new entry, here 1 behind the one that was there.
    EXPECT_EQ(table.append(AnsiString(""), 0, AnsiString("")), 1u);
    ASSERT_EQ(table.size(), 2u);
    // With empty texts and time 0, nothing but zeros may remain in the whole record.
    EXPECT_EQ(imageOf(table[1]), std::string(TItmSize, '\0'));
    EXPECT_EQ(table.append(AnsiString("B"), 2.5, AnsiString("/b.wav")), 2u);
    TItm expected{};
    expected.title.assign("B");
    expected.time = 2.5;
    expected.ring.assign("/b.wav");
    EXPECT_EQ(imageOf(table[2]), imageOf(expected));
    EXPECT_EQ(table[0].title.view(), "A");
    EXPECT_TRUE(table[0].done);
}

TEST(ItemTable, StartsEmpty) {
    const ItemTable table;
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.size(), 0u);
}

// A text is written over the old one without clearing the rest: "XY" over "ABCDEF" leaves
// "XYCDEF", of which the view shows the first two bytes. The bytes behind it are part of the
// record's image, so clearing them would change that image.
TEST(ItemTable, ReplaceKeepsDoneAndTheBytesBehindShorterTexts) {
    ItemTable table = tableOf({{"A", 1.0, false}, {"B", 2.0, true}, {"C", 3.0, false}});
    table.replace(1, AnsiString("ABCDEF"), 5.5, AnsiString("/long/path/ring.mp3"));
    table.replace(1, AnsiString("XY"), 6.25, AnsiString("/s.wav"));
    const TItm& it = table[1];
    EXPECT_EQ(it.title.view(), "XY");
    EXPECT_EQ(std::string(it.title.bytes, 6), "XYCDEF");
    EXPECT_EQ(it.ring.view(), "/s.wav");
    // "/s.wav" covers the first 6 of 19 bytes, and the other 13 stay from the longer path.
    EXPECT_EQ(std::string(it.ring.bytes, 19), "/s.wavpath/ring.mp3");
    EXPECT_EQ(it.time, 6.25);
    EXPECT_TRUE(it.done);
    EXPECT_EQ(table[0].title.view(), "A");
    EXPECT_EQ(table[2].title.view(), "C");
}

// A title holds 50 bytes and a ring path 255; what goes beyond is dropped without an error.
TEST(ItemTable, ReplaceCutsLongTexts) {
    ItemTable table = tableOf({{"A", 1.0, false}});
    table.replace(0, AnsiString::ofBytes(std::string(60, 't')), 1.0,
                  AnsiString::ofBytes(std::string(300, 'r')));
    EXPECT_EQ(table[0].title.view(), std::string(50, 't'));
    EXPECT_EQ(table[0].ring.view(), std::string(255, 'r'));
}

// left names the entries expected to remain, in their order, by title.
struct RemoveCase {
    std::size_t index;
    std::vector<std::string> left;
};

std::ostream& operator<<(std::ostream& os, const RemoveCase& c) {
    return os << "remove " << c.index;
}

class ItemTableRemove : public testing::TestWithParam<RemoveCase> {};

// The three entries differ in title and time, and b alone is pending, so a field left behind when
// the others move up is noticed.
TEST_P(ItemTableRemove, KeepsTheOthersInOrderWithTheirFields) {
    const Entry a{"A", 45351.25, true}, b{"B", 45351.5, false}, c{"C", 45351.75, true};
    ItemTable table = tableOf({a, b, c});
    table.remove(GetParam().index);
    std::vector<testing::Matcher<Entry>> expected;
    for (const std::string& name : GetParam().left) {
        const Entry& e = name == "A" ? a : name == "B" ? b : c;
        expected.push_back(IsEntry(e.title, e.time, e.done));
    }
    EXPECT_THAT(entriesOf(table), testing::ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(ABC, ItemTableRemove,
                         testing::Values(RemoveCase{0, {"B", "C"}}, RemoveCase{1, {"A", "C"}},
                                         RemoveCase{2, {"A", "B"}}));

TEST(ItemTable, RemovingTheOnlyEntryLeavesAnEmptyTable) {
    ItemTable table = tableOf({{"A", 1.0, true}});
    table.remove(0);
    EXPECT_TRUE(table.empty());
}

TEST(ItemTable, MarkSetsAndClearsDoneOnly) {
    ItemTable table = tableOf({{"A", 1.0, false}, {"B", 2.0, false}});
    // The record's bytes before and after show that setting and clearing the flag leaves no other
    // trace.
    const std::string before = imageOf(table[1]);
    table.mark(1, true);
    EXPECT_TRUE(table[1].done);
    EXPECT_FALSE(table[0].done);
    table.mark(1, false);
    EXPECT_FALSE(table[1].done);
    EXPECT_EQ(imageOf(table[1]), before);
}

// An observer that writes down what it hears, with the table's size before
// and after each change.
class Recorder final : public ItemTable::Observer {
public:
    explicit Recorder(const ItemTable& table) : table_(table) {}
    // The size is kept from here until tableChanged, which needs both; this relies on the two
    // calls coming in pairs.
    void tableChanging(const TableChange&) override { before_ = table_.size(); }
    void tableChanged(const TableChange& c) override {
        // Indexed by the value of the change's kind, so the names must stand in the order of that
        // enumeration.
        const char* kinds[] = {"Appended", "Replaced", "Removed", "Marked",
                               "Fired",    "Redated",  "Loaded"};
        // Gives lines such as "Appended 2+1 2>3": from index 2 on, one entry, and the size went
        // from 2 to 3.
        heard.push_back(std::string(kinds[static_cast<int>(c.kind)]) + " " +
                        std::to_string(c.first) + "+" + std::to_string(c.count) + " " +
                        std::to_string(before_) + ">" + std::to_string(table_.size()));
    }
    std::vector<std::string> heard;

private:
    const ItemTable& table_;
    std::size_t before_ = 0;
};

// Every operation counts once as a change and tells each observer once,
// before and after; reading counts as nothing.
TEST(ItemTable, EachOperationIsOneChangeAndOneNotification) {
    ItemTable table = tableOf({{"A", 1.0, false}, {"B", 2.0, false}});
    Recorder recorder(table);
    table.addObserver(recorder);
    // The appends and marks that built the table have counted already, so the seven operations are
    // measured from here.
    const std::uint64_t start = table.changes();
    EXPECT_EQ(table[1].time, 2.0);
    EXPECT_EQ(table.entries().size(), 2u);
    EXPECT_EQ(table.changes(), start);

    table.append(AnsiString("C"), 3.0, AnsiString("/c.wav"));
    table.replace(2, AnsiString("C"), 3.5, AnsiString("/c.wav"));
    table.mark(2, true);
    table.fire(0);
    table.moveToDay(1.0, {false, true});
    // The reader gets the array with the entries already in it and adds to its end, so the change
    // tells of one entry from index 3.
    table.load(1.0, [](TItmArray& items, TDateTime) { items.push_back(TItm{}); });
    table.remove(0);
    EXPECT_EQ(table.changes(), start + 7);
    EXPECT_EQ(recorder.heard,
              (std::vector<std::string>{"Appended 2+1 2>3", "Replaced 2+1 3>3", "Marked 2+1 3>3",
                                        "Fired 0+1 3>3", "Redated 0+3 3>3", "Loaded 3+1 3>4",
                                        "Removed 0+1 4>3"}));
    // B is first once A is removed. It began at 2.0 and the move from day 0 to day 1 made it 3.0,
    // and the second flag made it done. C was marked, but the move had no third flag for it, so it
    // is pending again.
    EXPECT_EQ(table[0].time, 3.0);
    EXPECT_TRUE(table[0].done);
    EXPECT_FALSE(table[1].done);

    table.removeObserver(recorder);
    table.mark(0, false);
    // Still seven: the mark after the removal was not heard.
    EXPECT_EQ(recorder.heard.size(), 7u);
}

// A load that fails keeps what it read and tells of it, then fails.
TEST(ItemTable, AFailedLoadTellsWhatItRead) {
    ItemTable table;
    Recorder recorder(table);
    table.addObserver(recorder);
    // The reader adds an entry before it throws, so there is something to keep. The exception has
    // to reach the caller, but only after the observers have heard of the change.
    EXPECT_THROW(table.load(0,
                            [](TItmArray& items, TDateTime) {
                                items.push_back(TItm{});
                                throw std::runtime_error("read");
                            }),
                 std::runtime_error);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(recorder.heard, std::vector<std::string>{"Loaded 0+1 0>1"});
}

// A re-dating moves every entry by the days and gives each its flag.
TEST(ItemTable, RedateMovesEveryEntryAndGivesItsFlag) {
    ItemTable table = tableOf({{"A", 1.25, true}, {"B", 2.5, false}});
    // The entries move by the difference between the days, here from 0 to -1, so 1.25 becomes
    // 0.25. Without flags all of them become pending, even A, which was done.
    table.moveToDay(table.day() - 1.0);
    EXPECT_EQ(table[0].time, 0.25);
    EXPECT_EQ(table[1].time, 1.5);
    EXPECT_FALSE(table[0].done);
    // From day -1 to day 1 is two days, so A goes from 0.25 to 2.25.
    table.moveToDay(table.day() + 2.0, {false, true});
    EXPECT_EQ(table[0].time, 2.25);
    EXPECT_FALSE(table[0].done);
    EXPECT_TRUE(table[1].done);
}

// The table's day is the one a load read it for and a re-dating moved it
// to; each change tells the day the table has after it, while the table
// itself still has its old day before the change.
TEST(ItemTable, LoadsAndRedatingsDateTheTableAndTellTheDay) {
    // Notes the table's own day beside the day the change names, in both calls, so the two can be
    // compared before and after.
    struct DayRecorder final : ItemTable::Observer {
        explicit DayRecorder(const ItemTable& t) : table(t) {}
        void tableChanging(const TableChange& c) override { heard.push_back({table.day(), c.day}); }
        void tableChanged(const TableChange& c) override { heard.push_back({table.day(), c.day}); }
        const ItemTable& table;
        std::vector<std::pair<TDateTime, TDateTime>> heard; // the table's day, the change's
    };
    ItemTable table;
    EXPECT_EQ(table.day(), 0);
    DayRecorder recorder(table);
    table.addObserver(recorder);
    TDateTime readFor = 0;
    table.load(46000, [&](TItmArray& items, TDateTime day) {
        readFor = day;
        TItm it{};
        // Noon of the day asked for, so the later moves show as 46003.5 and 46001.5.
        it.time = day + 0.5;
        items.push_back(it);
    });
    EXPECT_EQ(readFor, 46000);
    EXPECT_EQ(table.day(), 46000);
    table.moveToDay(46003, {true});
    EXPECT_EQ(table.day(), 46003);
    EXPECT_EQ(table[0].time, 46003.5);
    EXPECT_TRUE(table[0].done);
    table.moveToDay(46001);
    EXPECT_EQ(table[0].time, 46001.5);
    table.mark(0, true);
    // The day moves to 46002 although the reader throws at once and adds nothing.
    EXPECT_THROW(table.load(46002, [](TItmArray&, TDateTime) { throw std::runtime_error("read"); }),
                 std::runtime_error);
    EXPECT_EQ(table.day(), 46002);
    using Days = std::vector<std::pair<TDateTime, TDateTime>>;
    // Two pairs for each of five changes: the load, two moves, the mark and the failed load. The
    // mark does not touch the day, so its pairs hold 46001 throughout. In the others the two days
    // differ before the change and agree after it.
    EXPECT_EQ(recorder.heard, (Days{{0, 46000},
                                    {46000, 46000},
                                    {46000, 46003},
                                    {46003, 46003},
                                    {46003, 46001},
                                    {46001, 46001},
                                    {46001, 46001},
                                    {46001, 46001},
                                    {46001, 46002},
                                    {46002, 46002}}));
    table.removeObserver(recorder);
}

TEST(ItemTable, EntriesAreTheTableInOrder) {
    const ItemTable table = tableOf({{"A", 1.0, false}, {"B", 2.0, true}});
    // ASSERT, because the loop below indexes both entries and must not run on a shorter table.
    ASSERT_EQ(table.entries().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(imageOf(table.entries()[i]), imageOf(table[i])) << i;
    }
    EXPECT_EQ(table.entries()[1].title.view(), "B");
}

} // namespace
