#include "core/ItemTable.h"
#include "tests/support/RecordBytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string title;
    TDateTime time;
    bool done;
};

std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << e.title << " " << e.time << (e.done ? " done" : " pending");
}

ItemTable tableOf(const std::vector<Entry>& entries) {
    ItemTable table;
    for (const Entry& e : entries) {
        const std::size_t i = table.append();
        table.replace(i, e.title, e.time, "/sounds/" + e.title + ".wav");
        table.mark(i, e.done);
    }
    return table;
}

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

TEST(ItemTable, AppendAddsAZeroEntryAtTheEnd) {
    ItemTable table = tableOf({{"A", 45351.25, true}});
    table[0].title.assign("changed");
    EXPECT_EQ(table.append(), 1u);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(imageOf(table[1]), std::string(TItmSize, '\0'));
    EXPECT_EQ(table[0].title.view(), "changed");
}

TEST(ItemTable, StartsEmpty) {
    const ItemTable table;
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.size(), 0u);
}

TEST(ItemTable, ReplaceKeepsDoneAndTheBytesBehindShorterTexts) {
    ItemTable table = tableOf({{"A", 1.0, false}, {"B", 2.0, true}, {"C", 3.0, false}});
    table.replace(1, "ABCDEF", 5.5, "/long/path/ring.mp3");
    table.replace(1, "XY", 6.25, "/s.wav");
    const TItm& it = table[1];
    EXPECT_EQ(it.title.view(), "XY");
    EXPECT_EQ(std::string(it.title.bytes, 6), "XYCDEF");
    EXPECT_EQ(it.ring.view(), "/s.wav");
    EXPECT_EQ(std::string(it.ring.bytes, 19), "/s.wavpath/ring.mp3");
    EXPECT_EQ(it.time, 6.25);
    EXPECT_TRUE(it.done);
    EXPECT_EQ(table[0].title.view(), "A");
    EXPECT_EQ(table[2].title.view(), "C");
}

TEST(ItemTable, ReplaceCutsLongTexts) {
    ItemTable table = tableOf({{"A", 1.0, false}});
    table.replace(0, std::string(60, 't'), 1.0, std::string(300, 'r'));
    EXPECT_EQ(table[0].title.view(), std::string(50, 't'));
    EXPECT_EQ(table[0].ring.view(), std::string(255, 'r'));
}

struct RemoveCase {
    std::size_t index;
    std::vector<std::string> left;
};

std::ostream& operator<<(std::ostream& os, const RemoveCase& c) {
    return os << "remove " << c.index;
}

class ItemTableRemove : public testing::TestWithParam<RemoveCase> {};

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
    const std::string before = imageOf(table[1]);
    table.mark(1, true);
    EXPECT_TRUE(table[1].done);
    EXPECT_FALSE(table[0].done);
    table.mark(1, false);
    EXPECT_FALSE(table[1].done);
    EXPECT_EQ(imageOf(table[1]), before);
}

TEST(ItemTable, ItsCountOfChangesMovesOnWithEveryCallThatMayChangeIt) {
    ItemTable table = tableOf({{"A", 1.0, false}, {"B", 2.0, false}});
    const ItemTable& unchanging = table;
    std::uint64_t last = table.changes();
    const auto movedOn = [&] {
        const bool moved = table.changes() > last;
        last = table.changes();
        return moved;
    };
    EXPECT_EQ(unchanging[1].time, 2.0);
    EXPECT_EQ(unchanging.entries().size(), 2u);
    EXPECT_EQ(unchanging.size(), 2u);
    EXPECT_FALSE(movedOn());

    table.append();
    EXPECT_TRUE(movedOn());
    table.replace(2, "C", 3.0, "/c.wav");
    EXPECT_TRUE(movedOn());
    table.mark(2, true);
    EXPECT_TRUE(movedOn());
    table[0].time = 4.0;
    EXPECT_TRUE(movedOn());
    table.entries()[1].done = true;
    EXPECT_TRUE(movedOn());
    table.remove(0);
    EXPECT_TRUE(movedOn());
}

TEST(ItemTable, EntriesAreTheTableInOrder) {
    ItemTable table = tableOf({{"A", 1.0, false}, {"B", 2.0, true}});
    ASSERT_EQ(table.entries().size(), 2u);
    EXPECT_EQ(&table.entries()[1], &table[1]);
}

} // namespace
