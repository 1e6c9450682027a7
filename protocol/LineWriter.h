#pragma once

#include <chrono>
#include <string_view>

// Writes whole lines to a descriptor, blocking or not. A write that finds no
// room waits for it until the deadline; one whose reader has gone fails with
// EPIPE and raises no SIGPIPE, so that neither end of the pipe dies of the
// other's going.
class LineWriter {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    explicit LineWriter(int fd) : fd_(fd) {}

    // True once every byte is written; false if the reader has gone, a write
    // failed or the deadline came first.
    bool write(std::string_view line, Deadline deadline = Deadline::max()) const;

private:
    int fd_;
};
