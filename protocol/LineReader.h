#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Lines read from a descriptor as they come: each fill takes what the
// descriptor holds at that moment, and the lines it completes are then
// taken one at a time.
class LineReader {
public:
    // The longest line taken; a longer one ends the input.
    static constexpr std::size_t MaxLine = 64 * 1024;

    explicit LineReader(int fd) : fd_(fd) {}

    // Reads once. False once the input has ended: its writer closed it, a
    // read failed or a line grew longer than MaxLine. A non-blocking
    // descriptor with nothing to read yet is not an end.
    bool fill();
    // The next whole line, without its newline; none until one is complete.
    std::optional<std::string> take();

private:
    int fd_;
    std::string buffer_;
};
