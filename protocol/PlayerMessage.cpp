/*
 * Turns a message into its line and back. The argument is escaped byte by byte on the way out and
 * unescaped on the way in, so it survives unchanged, while the word is written as it is and must
 * hold no space or newline itself.
 */
#include "protocol/PlayerMessage.h"

#include <charconv>

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

// Takes an unsigned char because UTF-8 bytes from 0x80 up would be negative as signed ones, count
// as below the space and be escaped.
bool isEscaped(unsigned char c) {
    return c <= ' ' || c == '%' || c == 0x7f;
}

std::optional<int> hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return std::nullopt;
}

std::optional<std::string> unescape(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // Both digits must be there: in "a%4" the "%" is at 1, and 1 + 2 reaches the size 3, so
        // the text is refused.
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const auto high = hexValue(text[i + 1]);
        const auto low = hexValue(text[i + 2]);
        if (!high || !low) {
            return std::nullopt;
        }
        bytes += static_cast<char>(*high * 16 + *low);
        i += 2;
    }
    return bytes;
}

} // namespace

PlayerMessage PlayerMessage::milliseconds(std::string_view word, std::int32_t ms) {
    return {std::string(word), std::to_string(ms)};
}

std::optional<PlayerMessage> PlayerMessage::parse(std::string_view line) {
    const std::size_t space = line.find(' ');
    // Without a space, substr(0, npos) takes the whole line as the word.
    const std::string_view word = line.substr(0, space);
    if (word.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> argument =
        space == std::string_view::npos ? std::string{} : unescape(line.substr(space + 1));
    if (!argument) {
        return std::nullopt;
    }
    return PlayerMessage{std::string(word), std::move(*argument)};
}

std::string PlayerMessage::line() const {
    std::string text = word;
    if (!argument.empty()) {
        text += ' ';
        for (const char c : argument) {
            const auto byte = static_cast<unsigned char>(c);
            if (isEscaped(byte)) {
                text += '%';
                text += hexDigits[byte >> 4];
                text += hexDigits[byte & 0xf];
            } else {
                text += c;
            }
        }
    }
    text += '\n';
    return text;
}

std::optional<std::int32_t> PlayerMessage::milliseconds() const {
    std::int32_t ms = 0;
    const char* end = argument.data() + argument.size();
    const auto [stop, error] = std::from_chars(argument.data(), end, ms);
    // "12x" stops before the end, "2147483648" is out of range and "-5" parses but is below 0; all
    // three give none.
    if (argument.empty() || error != std::errc{} || stop != end || ms < 0) {
        return std::nullopt;
    }
    return ms;
}
