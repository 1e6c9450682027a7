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

// The first n bytes of a text, without regard to character boundaries.
inline std::string_view cut(std::string_view bytes, std::size_t n) {
    return bytes.substr(0, n);
}

} // namespace ansi
