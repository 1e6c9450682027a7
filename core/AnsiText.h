#pragma once

#include <string>
#include <string_view>

// Texts are held as byte strings in the Chinese ANSI code page. Writing uses
// GB18030: for every GBK character it gives GBK's bytes, and it also keeps
// the characters GBK lacks (an emoji, a rare name) instead of turning them
// into "?". The euro sign is GBK's single byte 0x80 both ways. Reading takes
// GBK and GB18030 alike.
using AnsiString = std::string;

namespace ansi {

// UTF-8 text to GB18030 bytes. Ill-formed UTF-8 becomes U+FFFD.
AnsiString fromUtf8(std::string_view utf8);

// GBK/GB18030 bytes to UTF-8. An invalid sequence, or a lone lead byte at the
// end left by a byte cut, shows as U+FFFD.
std::string toUtf8(std::string_view bytes);

// The longest start of a text that holds at most n bytes and ends with a
// whole character: a GB18030 character is one byte below 0x80 (and GBK's
// euro sign 0x80), four bytes when its second byte is a digit, else two.
std::string_view cut(std::string_view bytes, std::size_t n);

} // namespace ansi
