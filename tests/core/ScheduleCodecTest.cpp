#include "core/ScheduleCodec.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/StringSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr TDateTime Today = 45422;

TEST(ScheduleCodec, CountsWholeRecordsOnly) {
    EXPECT_EQ(ScheduleCodec::recordsIn(0), 0u);
    EXPECT_EQ(ScheduleCodec::recordsIn(327), 0u);
    EXPECT_EQ(ScheduleCodec::recordsIn(328), 1u);
    EXPECT_EQ(ScheduleCodec::recordsIn(3 * 328 + 100), 3u);
    EXPECT_EQ(ScheduleCodec::recordsIn(std::uint64_t{328} << 32), std::size_t{1} << 32);
}

// Every byte of a record stays but for done, a title length above 50 and the
// stored time, which is dated to the codec's day; a partial record is dropped.
TEST(ScheduleCodec, DecodesEachWholeRecordIntoAPendingEntryOfItsDay) {
    std::string everyByte(RecordBytes::Size, '\0');
    for (std::size_t i = 0; i < everyByte.size(); ++i) {
        everyByte[i] = static_cast<char>(7 * i + 1);
    }
    const RecordBytes first = RecordBytes().put(0, everyByte).titleLength(4).stored(0.375).done(1);
    const RecordBytes second =
        RecordBytes().put(1, std::string(50, 'T')).titleLength(200).stored(-1.25).done(0xFF);
    TItmArray items;
    ScheduleCodec(Today).decode(first.str() + second.str() + "a partial record", items);

    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(imageOf(items[0]), RecordBytes(first).stored(Today + 0.375).done(0).str());
    EXPECT_EQ(items[1].title.length, 50);
    EXPECT_EQ(items[1].title.view(), std::string(50, 'T'));
    EXPECT_EQ(items[1].time, Today - 1.25);
    EXPECT_FALSE(items[1].done);
}

TEST(ScheduleCodec, AppendsBehindTheEntriesThereAre) {
    TItm kept{};
    kept.title.assign("kept");
    TItmArray items{kept};
    ScheduleCodec(Today).decode(RecordBytes().title("new").stored(0.5).str(), items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].title.view(), "kept");
    EXPECT_EQ(items[1].title.view(), "new");
    EXPECT_EQ(items[1].time, Today + 0.5);
}

TEST(ScheduleCodec, TakesTimesAsTheyStand) {
    TItmArray items;
    ScheduleCodec(Today).decode(
        RecordBytes().stored(std::nan("")).str() + RecordBytes().stored(HUGE_VAL).str(), items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(std::isnan(items[0].time));
    EXPECT_EQ(items[1].time, HUGE_VAL);
}

// Each record is the entry's image with its time less the day and done
// cleared; the entries stay as they are. More entries than one chunk of the
// encoder's buffer come out whole and in order.
TEST(ScheduleCodec, EncodesEachEntryAsItsImageRelativeToTheDay) {
    TItmArray items;
    std::string expected;
    for (int i = 0; i < 600; ++i) {
        TItm it{};
        it.title.assign("e" + std::to_string(i));
        it.time = Today + 0.5 + i;
        it.done = i % 2 == 0;
        it.ring.assign("/r.wav");
        items.push_back(it);
        expected += RecordBytes().put(0, imageOf(it)).stored(0.5 + i).done(0).str();
    }
    StringSink out;
    ScheduleCodec(Today).encode(items, out);
    EXPECT_EQ(out.bytes, expected);
    EXPECT_TRUE(items[0].done);
    EXPECT_EQ(items[599].time, Today + 599.5);
}

// Entries of every kind: zero, with texts only, with texts that fill their
// fields, and with bytes behind the texts and in the fill, as a record
// written elsewhere or a text replaced by a shorter one leaves them.
TEST(ScheduleCodec, WhatItEncodesDecodesToTheSameEntries) {
    TItm titled{};
    titled.title.assign("\xB1\xA8\xCA\xB1");
    titled.time = Today - 0.25;
    TItm full{};
    full.title.assign(std::string(50, 'T'));
    full.ring.assign(std::string(255, 'R'));
    full.time = Today + 1.75;
    TItm leftover = titled;
    leftover.title.assign("long title");
    leftover.title.assign("x");
    leftover.ring.assign("/r.wav");
    leftover.fill1[2] = 7;
    leftover.fill2[6] = 0xFF;
    const TItmArray items{TItm{}, titled, full, leftover};
    StringSink out;
    ScheduleCodec(Today + 3).encode(items, out);
    TItmArray back;
    ScheduleCodec(Today + 3).decode(out.bytes, back);
    ASSERT_EQ(back.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(imageOf(back[i]), imageOf(items[i])) << i;
    }
}

} // namespace
