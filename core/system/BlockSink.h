#pragma once

#include "core/system/ByteSink.h"

#include <vector>

// Gathers what is written to it into blocks of 64 KiB and hands each block
// whole to the sink below; flush() hands on the rest. A file written this
// way from its start is written in whole, aligned blocks, so that a write cut
// short (a kill, a full disk) ends on a boundary of the file's 4 KiB pages,
// or at the end of what was written.
class BlockSink final : public ByteSink {
public:
    static constexpr std::size_t blockSize = 1 << 16;

    explicit BlockSink(ByteSink& next) : next_(next) { block_.reserve(blockSize); }

    void write(const char* data, std::size_t size) override;
    void flush();

private:
    ByteSink& next_;
    std::vector<char> block_;
};
