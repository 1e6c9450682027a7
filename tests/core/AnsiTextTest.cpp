/*
 * Checks the conversion between UTF-8 and the program's ANSI bytes, and the cutting of such bytes
 * to a limit. Texts that GBK can hold are compared with what iconv makes of them, an independent
 * converter. What GBK lacks, broken input and the euro sign are checked against bytes and texts
 * written out here. Several tests go there and back, so a loss in either direction shows.
 */
#include "core/AnsiText.h"
#include "tests/support/AnsiBytes.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

// The GBK bytes of a text, straight from iconv, to compare with.
AnsiString gbk(const std::string& utf8) {
    // iconv_open takes the target encoding first, then the source.
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("no GBK converter");
    }
    // GBK needs at most two bytes for a character, and a character has at least one byte in UTF-8,
    // so twice the size is always enough room.
    std::string out(utf8.size() * 2, '\0');
    char* src = const_cast<char*>(utf8.data());
    std::size_t left = utf8.size();
    char* dst = out.data();
    std::size_t room = out.size();
    const std::size_t rc = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1)) {
        throw std::runtime_error("not a GBK text: " + utf8);
    }
    // iconv has lowered room by what it wrote, so the difference is the length of the result.
    out.resize(out.size() - room);
    return ansiBytes(out);
}

// GBK can write all of these; gbk would throw for one that it cannot.
const char* const programTexts[] = {
    "状态:正在报时",        "  状态:正在报时", "关闭",           "停止音乐",     "标记为已报时",
    "标记未报时",           "文件没找到",      "无效的文件名",   "文件打开太多", "文件存取错误",
    "读文件时超出文件结尾", "磁盘已满",        "无效的数字输入", "I/O 错误 32",  "Velmora",
};

TEST(AnsiText, WritesTheProgramsTextsAsGbkDoes) {
    for (const char* text : programTexts) {
        EXPECT_EQ(ansi::fromUtf8(text), gbk(text)) << text;
        EXPECT_EQ(ansi::toUtf8(gbk(text)), text);
    }
}

// Six Chinese characters and an ASCII colon make 6 * 2 + 1 = 13 bytes, and two leading spaces make
// 15.
TEST(AnsiText, CountsTwoBytesPerChineseCharacter) {
    EXPECT_EQ(ansi::fromUtf8("状态:正在报时").size(), 13u);
    EXPECT_EQ(ansi::fromUtf8("  状态:正在报时").size(), 15u);
    EXPECT_EQ(ansi::fromUtf8("状态:正在报时"),
              ansiBytes("\xD7\xB4\xCC\xAC:\xD5\xFD\xD4\xDA\xB1\xA8\xCA\xB1"));
}

TEST(AnsiText, KeepsCharactersThatGbkLacks) {
    for (const std::string text : {"😀", "起床 ⏰ 🔔", "𠀀", "a😀b"}) {
        const AnsiString bytes = ansi::fromUtf8(text);
        EXPECT_EQ(ansi::toUtf8(bytes), text);
        // A "?" is what a lossy conversion would leave in place of the character.
        EXPECT_EQ(bytes.find(AnsiString("?")), AnsiString::npos) << text;
    }
    // GB 18030 writes a character beyond GBK's two-byte range in four bytes.
    EXPECT_EQ(ansi::fromUtf8("😀"), ansiBytes("\x94\x39\xFC\x36"));
}

TEST(AnsiText, EmptyStaysEmpty) {
    EXPECT_EQ(ansi::fromUtf8(""), "");
    EXPECT_EQ(ansi::toUtf8(AnsiString()), "");
}

// Both are C strings, so a case cannot hold a zero byte.
struct BadBytes {
    const char* bytes;
    const char* utf8;
};

// PrintToString escapes bytes that are not printable, which keeps the test's output readable.
std::ostream& operator<<(std::ostream& os, const BadBytes& c) {
    return os << testing::PrintToString(std::string(c.bytes));
}

class AnsiTextReading : public testing::TestWithParam<BadBytes> {};

TEST_P(AnsiTextReading, ShowsAReplacementCharacterForEachBadByte) {
    EXPECT_EQ(ansi::toUtf8(ansiBytes(GetParam().bytes)), GetParam().utf8);
}

// Reading goes on right behind the bad byte: 0x81 0x30 could start a four-byte character, but with
// nothing after it 0x81 becomes U+FFFD and 0x30 is read again as "0".
INSTANTIATE_TEST_SUITE_P(
    Invalid, AnsiTextReading,
    testing::Values(BadBytes{"\xD7", "\uFFFD"},             // a lone lead byte
                    BadBytes{"a\xD7\xB4\xD7", "a状\uFFFD"}, // a byte cut at the end
                    BadBytes{"\xFF", "\uFFFD"},
                    BadBytes{"\xFF\xFF"
                             "ab",
                             "\uFFFD\uFFFDab"},
                    BadBytes{"\xD7 x", "\uFFFD x"}, // a lead byte before no trail byte
                    BadBytes{"ab\x81\x30", "ab\uFFFD0"}));

TEST(AnsiText, WritesAndReadsTheEuroSignAsGbksSingleByte) {
    // The literal is split because "\x805" would be read as one hex escape.
    EXPECT_EQ(ansi::fromUtf8("价€5"), ansiBytes("\xBC\xDB\x80"
                                                "5"));
    EXPECT_EQ(ansi::fromUtf8("€€"), ansiBytes("\x80\x80"));
    EXPECT_EQ(ansi::toUtf8(ansiBytes("\xBC\xDB\x80"
                                     "5")),
              "价€5");
    // The two-byte form is read as the euro sign too, though writing gives 0x80.
    EXPECT_EQ(ansi::toUtf8(ansiBytes("\xA2\xE3")), "€");
}

TEST(AnsiText, WritesIllFormedUtf8AsAReplacementCharacter) {
    EXPECT_EQ(ansi::toUtf8(ansi::fromUtf8("a\xFF"
                                          "b")),
              "a\uFFFDb");
    // A three-byte character cut after its second byte gives one U+FFFD for each of the two bytes
    // left.
    EXPECT_EQ(ansi::toUtf8(ansi::fromUtf8("x\xE7\x8A")), "x\uFFFD\uFFFD");
}

// The limit counts ANSI bytes, not UTF-8 ones: "a状态" takes 1 + 2 + 2 = 5, so a limit of 4 falls
// inside the last character and keeps 3 bytes. The emoji takes four bytes and the euro sign one.
TEST(AnsiText, CutEndsAtTheLastWholeCharacterThatFits) {
    struct Case {
        const char* utf8;
        std::size_t limit;
        const char* kept;
    };
    for (const Case& c : {Case{"a状态", 2, "a"}, Case{"a状态", 3, "a状"}, Case{"a状态", 4, "a状"},
                          Case{"a状态", 5, "a状态"}, Case{"a状态", 50, "a状态"},
                          Case{"ab😀c", 5, "ab"}, Case{"ab😀c", 6, "ab😀"}, Case{"ab😀c", 7, "ab😀c"},
                          Case{"€状", 1, "€"}, Case{"", 3, ""}, Case{"状", 0, ""}}) {
        EXPECT_EQ(ansi::toUtf8(ansi::cut(ansi::fromUtf8(c.utf8), c.limit)), c.kept)
            << c.utf8 << " " << c.limit;
    }
    const AnsiString fifty = ansiBytes(std::string(50, 'x'));
    EXPECT_EQ(ansi::cut(fifty, 50), fifty);
    // The two bytes fit the limit of 2, yet the second is dropped, as it begins a character that
    // never ends.
    EXPECT_EQ(ansi::cut(ansiBytes("x\xB0"), 2), "x"); // a lone lead byte at the end
    EXPECT_EQ(ansi::cut(ansiBytes("\xFF\xFF"), 2),
              ansiBytes("\xFF\xFF")); // bytes that start nothing
}

} // namespace
