#pragma once

#include "core/AnsiText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

// ANSI text written out in a test as its bytes, such as "\xD7\xB4".
inline AnsiString ansiBytes(std::string_view bytes) {
    return AnsiString::ofBytes(bytes);
}

// ANSI text compared with an ASCII literal in a test's EXPECT_EQ, which takes
// its operands by reference, so that AsciiLiteral cannot check them as the
// program is compiled: a literal with any other character fails the test.
inline bool operator==(const AnsiString& text, const char* ascii) {
    for (const char* c = ascii; *c != '\0'; ++c) {
        if (static_cast<unsigned char>(*c) >= 0x80) {
            ADD_FAILURE() << "compared with a literal that is not ASCII: " << ascii;
            return false;
        }
    }
    return text.view() == ascii;
}

// How a test's messages show ANSI text: in UTF-8, then its bytes.
inline void PrintTo(const AnsiString& text, std::ostream* os) {
    *os << '"' << ansi::toUtf8(text) << "\" " << testing::PrintToString(text.bytes());
}
