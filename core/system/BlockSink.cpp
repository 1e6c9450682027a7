/*
 * Fills one buffer and passes it on when full; destroying the sink passes nothing on, so a last
 * partial block is lost unless flush() is called.
 */
#include "core/system/BlockSink.h"

#include <algorithm>

void BlockSink::write(const char* data, std::size_t size) {
    while (size > 0) {
        const std::size_t n = std::min(size, blockSize - block_.size());
        block_.insert(block_.end(), data, data + n);
        data += n;
        size -= n;
        if (block_.size() == blockSize) {
            flush();
        }
    }
}

void BlockSink::flush() {
    if (!block_.empty()) {
        next_.write(block_.data(), block_.size());
        block_.clear();
    }
}
