/*
 * Compares the bytes of a TItm in memory with a record put together field by field, so that a
 * change of order, padding or size that would no longer match the file shows up here.
 */
#include "core/TItm.h"
#include "tests/support/RecordBytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(TItm, ANewEntryIsZeroInEveryByte) {
    const TItm it{};
    EXPECT_EQ(imageOf(it), std::string(TItmSize, '\0'));
    EXPECT_EQ(it.title.view(), "");
    EXPECT_EQ(it.ring.view(), "");
    EXPECT_EQ(it.time, 0.0);
    EXPECT_FALSE(it.done);
}

TEST(TItm, ItsImageIsTheFileRecord) {
    TItm it{};
    it.title.assign("wake up");
    // The fill bytes are all different and not zero, so losing them or shifting a neighbouring
    // field by one byte changes the image.
    std::memcpy(it.fill1, "\x01\x02\x03\x04\x05", 5);
    it.time = 0.3125;
    it.done = true;
    it.ring.assign("/usr/share/sounds/bell.wav");
    std::memcpy(it.fill2, "\xF1\xF2\xF3\xF4\xF5\xF6\xF7", 7);

    const RecordBytes expected = RecordBytes()
                                     .title("wake up")
                                     .put(RecordBytes::Fill1At, "\x01\x02\x03\x04\x05")
                                     .stored(0.3125)
                                     .done(1)
                                     .ring("/usr/share/sounds/bell.wav")
                                     .put(RecordBytes::Fill2At, "\xF1\xF2\xF3\xF4\xF5\xF6\xF7");
    EXPECT_EQ(imageOf(it), expected.str());
}

} // namespace
