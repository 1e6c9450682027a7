#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A string literal of ASCII characters alone, checked as the program is
// compiled: its bytes are the same in UTF-8 and in the ANSI code page. Any
// other literal does not compile as one; write it in UTF-8 and take it
// through ansi::fromUtf8.
class AsciiLiteral {
public:
    template <std::size_t N> consteval AsciiLiteral(const char (&text)[N]) : text_(text, N - 1) {
        for (const char c : text_) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                throw "not ASCII: write the text in UTF-8 and take it through ansi::fromUtf8";
            }
        }
    }
    constexpr std::string_view view() const { return text_; }

private:
    std::string_view text_;
};

// Text in the Chinese ANSI code page, as the program holds it and bs.dat
// stores it: bytes of GB18030, which for every GBK character are GBK's and
// also keep the characters GBK lacks (an emoji, a rare name) instead of
// turning them into "?"; the euro sign is GBK's single byte 0x80 both ways.
// It is a type of its own, so that text in UTF-8 cannot stand where it is
// wanted: ansi::fromUtf8, ansi::toUtf8 and the toolkit's conversions are the
// only ways between the two, and ofBytes takes bytes known to be ANSI text.
class AnsiString {
public:
    static constexpr std::size_t npos = std::string::npos;

    AnsiString() = default;
    AnsiString(AsciiLiteral ascii) : bytes_(ascii.view()) {}
    // Bytes that hold ANSI text already, such as a record's or an error's.
    static AnsiString ofBytes(std::string_view bytes) {
        AnsiString text;
        text.bytes_ = bytes;
        return text;
    }

    const std::string& bytes() const { return bytes_; }
    std::string_view view() const { return bytes_; }
    bool empty() const { return bytes_.empty(); }
    std::size_t size() const { return bytes_.size(); }
    // Where `part` starts, byte by byte; npos if it is not in the text.
    std::size_t find(const AnsiString& part) const { return bytes_.find(part.bytes_); }

    AnsiString& operator+=(const AnsiString& more) {
        bytes_ += more.bytes_;
        return *this;
    }
    friend AnsiString operator+(AnsiString text, const AnsiString& more) { return text += more; }
    friend bool operator==(const AnsiString&, const AnsiString&) = default;
    friend bool operator==(const AnsiString& text, AsciiLiteral ascii) {
        return text.view() == ascii.view();
    }

private:
    std::string bytes_;
};

namespace ansi {

// UTF-8 text to GB18030 bytes. Ill-formed UTF-8 becomes U+FFFD.
AnsiString fromUtf8(std::string_view utf8);

// GBK/GB18030 text to UTF-8. An invalid sequence, or a lone lead byte at the
// end left by a byte cut, shows as U+FFFD.
std::string toUtf8(const AnsiString& text);

// The longest start of a text that holds at most n bytes and ends with a
// whole character: a GB18030 character is one byte below 0x80 (and GBK's
// euro sign 0x80), four bytes when its second byte is a digit, else two.
AnsiString cut(const AnsiString& text, std::size_t n);

} // namespace ansi
