#pragma once

#include "core/system/ByteSink.h"

// Writes to an open file descriptor from its position on. A write that takes
// no byte at all, as on a full disk, fails with ENOSPC.
class DescriptorSink final : public ByteSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}
    void write(const char* data, std::size_t size) override;

private:
    int fd_;
};
