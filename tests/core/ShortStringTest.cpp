/*
 * Checks the fixed-capacity string that keeps a length beside an array of bytes. Assigning cuts by
 * bytes, not characters, and leaves old bytes behind a shorter text; reading through view is
 * bounded by both the length and the capacity.
 */
#include "core/ShortString.h"
#include "core/AnsiText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// n times the character "报", in UTF-8 and in ANSI bytes (two per character).
std::string chineseUtf8(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += "报";
    }
    return s;
}

std::string chinese(int n) {
    return ansi::fromUtf8(chineseUtf8(n)).bytes();
}

struct CutCase {
    const char* name;
    std::string text;
    std::string kept;
};

std::ostream& operator<<(std::ostream& os, const CutCase& c) {
    return os << c.name;
}

class ShortStringCut : public testing::TestWithParam<CutCase> {};

TEST_P(ShortStringCut, KeepsTheFirst50Bytes) {
    ShortString<50> s{};
    s.assign(GetParam().text);
    EXPECT_EQ(s.length, GetParam().kept.size());
    EXPECT_EQ(std::string(s.view()), GetParam().kept);
}

// 26 characters take 52 bytes and lose one whole character. A letter before 25 of them makes 51,
// so the cut keeps the letter, 24 characters and half of the last: 1 + 48 + 1 = 50.
INSTANTIATE_TEST_SUITE_P(
    Titles, ShortStringCut,
    testing::Values(CutCase{"Empty", "", ""},
                    CutCase{"Exactly50", std::string(50, 'x'), std::string(50, 'x')},
                    CutCase{"Ascii51", std::string(51, 'x'), std::string(50, 'x')},
                    CutCase{"Ascii60", std::string(60, 'y'), std::string(50, 'y')},
                    CutCase{"Chinese25", chinese(25), chinese(25)},
                    CutCase{"Chinese26", chinese(26), chinese(25)},
                    CutCase{"LetterAndChinese25", std::string("a") + chinese(25),
                            std::string("a") + chinese(24) + chinese(1).substr(0, 1)}),
    [](const auto& p) { return p.param.name; });

TEST(ShortString, ACutThroughACharacterLeavesItsLeadByte) {
    ShortString<50> s{};
    s.assign(std::string("a") + chinese(25));
    EXPECT_EQ(s.length, 50);
    // The lone lead byte has no partner to decode with, so it becomes U+FFFD.
    EXPECT_EQ(ansi::toUtf8(s.text()), std::string("a") + chineseUtf8(24) + "\uFFFD");
}

TEST(ShortString, KeepsTheBytesBehindAShorterText) {
    ShortString<50> s{};
    s.assign("ABCDEF");
    s.assign("XY");
    EXPECT_EQ(s.view(), "XY");
    // Reads the array directly, as view stops after "XY".
    EXPECT_EQ(std::string(s.bytes, 6), "XYCDEF");
}

TEST(ShortString, KeepsTheFirst255BytesOfAPath) {
    ShortString<255> s{};
    const std::string path = "/home/user/" + std::string(300, 'p') + ".wav";
    s.assign(path);
    EXPECT_EQ(s.length, 255);
    EXPECT_EQ(s.view(), path.substr(0, 255));
}

TEST(ShortString, ViewNeverReadsBeyondTheArray) {
    ShortString<50> s{};
    s.assign(std::string(50, 'z'));
    // Sets a length that assign would not produce here; view must clamp 200 to the capacity of 50.
    s.length = 200;
    EXPECT_EQ(s.view().size(), 50u);
}

} // namespace
