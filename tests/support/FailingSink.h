#pragma once

#include "core/system/ByteSink.h"
#include "core/system/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>

// A sink that fails part-way, as a disk does that fills up: the first
// `bytes` bytes written to it go on to `next`, and the write that reaches
// past them raises `err` once what still fitted has gone through.
class FailingSink final : public ByteSink {
public:
    FailingSink(ByteSink& next, std::size_t bytes, int err = ENOSPC)
        : next_(next), left_(bytes), err_(err) {}

    void write(const char* data, std::size_t size) override {
        const std::size_t n = std::min(size, left_);
        next_.write(data, n);
        left_ -= n;
        passed_ += n;
        if (n < size) {
            throwSystemError(err_, "write");
        }
    }

    // How many bytes went on.
    std::size_t passed() const { return passed_; }

private:
    ByteSink& next_;
    std::size_t left_;
    int err_;
    std::size_t passed_ = 0;
};
