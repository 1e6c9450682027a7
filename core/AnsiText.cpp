#include "core/AnsiText.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace {

constexpr std::string_view replacementUtf8 = "\xEF\xBF\xBD";
// GBK writes the euro sign as the single byte 0x80, which GB18030 leaves out
// in favour of 0xA2 0xE3; it is written and read the GBK way.
constexpr std::string_view euroUtf8 = "\xE2\x82\xAC";
constexpr std::string_view euroGbk = "\x80";

// A converter for one conversion. Opening one takes half a microsecond,
// and an open one holds 32 KiB of buffers: a program that converts a few
// texts a second has no use for keeping it.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error("iconv cannot convert between GB18030 and UTF-8");
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole input; each byte that does not start a valid
    // sequence is replaced by what `bad` gives for it and skipped.
    template <class Bad> std::string run(std::string_view in, Bad bad) {
        std::string out;
        out.reserve(in.size() * 3 / 2 + 4);
        char* src = const_cast<char*>(in.data());
        std::size_t left = in.size();
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buf[1024];
        while (left > 0) {
            char* dst = buf;
            std::size_t room = sizeof buf;
            const std::size_t rc = iconv(cd_, &src, &left, &dst, &room);
            const int err = errno;
            out.append(buf, static_cast<std::size_t>(dst - buf));
            if (rc != static_cast<std::size_t>(-1)) {
                continue;
            }
            if (err == E2BIG) {
                continue;
            }
            out.append(bad(static_cast<unsigned char>(*src)));
            ++src;
            --left;
            if (err != EILSEQ && err != EINVAL) {
                break;
            }
        }
        return out;
    }

private:
    iconv_t cd_;
};

// ASCII reads the same in UTF-8 and in GB18030, and needs no converter.
bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

namespace ansi {

AnsiString fromUtf8(std::string_view utf8) {
    if (isAscii(utf8)) {
        return AnsiString::ofBytes(utf8);
    }
    Converter c("GB18030", "UTF-8");
    // U+FFFD exists in GB18030 as 0x84 0x31 0xA4 0x37.
    const auto bad = [](unsigned char) { return std::string_view("\x84\x31\xA4\x37"); };
    std::string out;
    for (;;) {
        const std::size_t at = utf8.find(euroUtf8);
        out += c.run(utf8.substr(0, at), bad);
        if (at == std::string_view::npos) {
            return AnsiString::ofBytes(out);
        }
        out += euroGbk;
        utf8.remove_prefix(at + euroUtf8.size());
    }
}

std::string toUtf8(const AnsiString& text) {
    if (isAscii(text.view())) {
        return text.bytes();
    }
    Converter c("UTF-8", "GB18030");
    return c.run(text.view(),
                 [](unsigned char b) { return b == 0x80 ? euroUtf8 : replacementUtf8; });
}

AnsiString cut(const AnsiString& text, std::size_t n) {
    const std::string_view bytes = text.view();
    std::size_t end = 0;
    while (end < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[end]);
        std::size_t size = 1;
        if (lead > 0x80 && lead < 0xFF) {
            const bool fourBytes =
                end + 1 < bytes.size() && bytes[end + 1] >= '0' && bytes[end + 1] <= '9';
            size = fourBytes ? 4 : 2;
        }
        if (end + size > n) {
            break;
        }
        end += size;
    }
    return AnsiString::ofBytes(bytes.substr(0, std::min(end, bytes.size())));
}

} // namespace ansi
