#include "core/TItmArray.h"
#include "tests/support/RecordBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Records of every kind the table is given: those the program writes itself,
// whose bytes are their texts, time and flag, and those that hold more, as a
// file written elsewhere or a text replaced by a shorter one leaves them.
std::vector<TItm> recordsOfEveryKind() {
    std::vector<TItm> records;
    records.push_back(TItm{});
    records.push_back(entryOf("\xB1\xA8\xCA\xB1", 45422.25, "/usr/share/sounds/chime.wav"));
    records.push_back(entryOf(std::string(50, 'T'), -1.5, std::string(255, 'R')));
    TItm announced = entryOf("", 1e300, "/r.wav");
    announced.done = true;
    records.push_back(announced);
    records.push_back(entryOf("nan", std::nan(""), ""));
    TItm behindTitle = entryOf("a long title", 2.0, "/r.wav");
    behindTitle.title.assign("a");
    records.push_back(behindTitle);
    TItm behindRing = entryOf("t", 2.0, "/a/long/ring.wav");
    behindRing.ring.assign("");
    records.push_back(behindRing);
    for (const std::size_t at :
         {std::size_t{51}, std::size_t{55}, std::size_t{321}, std::size_t{327}}) {
        TItm filled = entryOf("fill", 3.0, "/f.wav");
        reinterpret_cast<unsigned char*>(&filled)[at] = 0xA5;
        records.push_back(filled);
    }
    // A length byte above the field's 50, as a damaged record holds one.
    TItm overlong = entryOf(std::string(50, 'L'), 4.0, "");
    overlong.title.length = 0xFF;
    records.push_back(overlong);
    return records;
}

TEST(TItmArray, GivesBackEachRecordByteForByte) {
    const std::vector<TItm> records = recordsOfEveryKind();
    TItmArray items;
    for (const TItm& it : records) {
        items.push_back(it);
    }
    ASSERT_EQ(items.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(imageOf(items[i]), imageOf(records[i])) << i;
        const TDateTime time = items.time(i);
        EXPECT_EQ(std::memcmp(&time, &records[i].time, sizeof time), 0) << i;
        EXPECT_EQ(items.done(i), records[i].done) << i;
    }
    std::size_t i = 0;
    for (const TItm& it : items) {
        EXPECT_EQ(imageOf(it), imageOf(records[i++]));
    }
    EXPECT_EQ(i, records.size());
}

// A record the program writes itself takes its texts' bytes and no more.
TEST(TItmArray, KeepsOnlyTheTextsOfAnEntryWithNothingElse) {
    TItmArray items;
    items.push_back(entryOf("\xCC\xE1\xD0\xD1", 45422.5, "/usr/share/sounds/chime.wav"));
    EXPECT_EQ(items.textBytes(), 4u + 27u);
    items.push_back(TItm{});
    EXPECT_EQ(items.textBytes(), 4u + 27u);
    TItm filled = entryOf("x", 1.0, "");
    filled.fill2[0] = 1;
    items.push_back(filled);
    EXPECT_EQ(items.textBytes(), 4u + 27u + TItmSize);
}

// Replacing, removing and adding entries at random, against a plain array of
// records doing the same: every entry stays as it should be, and the texts
// replaced or removed do not pile up.
TEST(TItmArray, ChangesKeepEveryEntryAndDropTheTextsNoLongerUsed) {
    const std::vector<TItm> kinds = recordsOfEveryKind();
    std::mt19937 random(20261218);
    std::vector<TItm> expected;
    TItmArray items;
    const auto some = [&] {
        TItm it = kinds[random() % kinds.size()];
        if (random() % 2 == 0) {
            it.title.assign("e" + std::to_string(random() % 100000));
        }
        return it;
    };
    for (int i = 0; i < 1000; ++i) {
        expected.push_back(some());
        items.push_back(expected.back());
    }
    std::size_t most = 0;
    for (int step = 0; step < 100'000; ++step) {
        const std::size_t i = random() % expected.size();
        switch (random() % 4) {
        case 0:
            expected.push_back(some());
            items.push_back(expected.back());
            break;
        case 1:
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(i));
            items.erase(i);
            break;
        default:
            expected[i] = some();
            items.set(i, expected[i]);
            break;
        }
        most = std::max(most, items.textBytes());
    }
    ASSERT_EQ(items.size(), expected.size());
    std::size_t used = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(imageOf(items[i]), imageOf(expected[i])) << i;
        const TItmArray one{expected[i]};
        used += one.textBytes();
    }
    // Unused texts are dropped once they come to half the used ones, and
    // to 64 KiB.
    EXPECT_LE(most, std::max(used, std::size_t{64 * 1024}) * 2 + 64 * 1024 + TItmSize);
}

// What an array moved from holds is unspecified, but it stays usable: the
// entries added to it go to memory of its own, not to that of the array it
// moved to.
TEST(TItmArray, AnArrayMovedFromIsAnArrayOfItsOwn) {
    TItmArray items{entryOf("a", 1.0, "/a.wav")};
    {
        const TItmArray moved = std::move(items);
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(imageOf(moved[0]), imageOf(entryOf("a", 1.0, "/a.wav")));
    }
    std::vector<TItm> expected;
    for (int i = 0; i < 1000; ++i) {
        expected.push_back(
            entryOf("b" + std::to_string(i), 2.0, "/b/" + std::to_string(i) + ".wav"));
        items.push_back(expected.back());
    }
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(imageOf(items[i]), imageOf(expected[i])) << i;
    }
}

TEST(TItmArray, ACopyIsAnArrayOfItsOwn) {
    TItmArray items{entryOf("a", 1.0, "/a.wav"), entryOf("b", 2.0, "/b.wav")};
    const TItmArray copy = items;
    items.set(0, entryOf("changed", 3.0, ""));
    items.erase(1);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(imageOf(copy[0]), imageOf(entryOf("a", 1.0, "/a.wav")));
    EXPECT_EQ(imageOf(copy[1]), imageOf(entryOf("b", 2.0, "/b.wav")));
}

} // namespace
