/*
 * Gathers chunks in a buffer and cuts them at newlines; callers empty it with take after each
 * fill, whose length check sees only the first line.
 */
#include "protocol/LineReader.h"

#include <cerrno>
#include <unistd.h>

bool LineReader::fill() {
    char chunk[4096];
    ssize_t n = 0;
    do {
        n = read(fd_, chunk, sizeof chunk);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
    const std::size_t end = buffer_.find('\n');
    // Without a newline the whole buffer is one unfinished line: 65536 bytes pass, 65537 do not.
    const bool fits = end == std::string::npos ? buffer_.size() <= MaxLine : end <= MaxLine;
    return n > 0 && fits;
}

std::optional<std::string> LineReader::take() {
    const std::size_t end = buffer_.find('\n');
    if (end == std::string::npos || end > MaxLine) {
        return std::nullopt;
    }
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return line;
}
