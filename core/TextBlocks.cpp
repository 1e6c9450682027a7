#include "core/TextBlocks.h"

#include <algorithm>

namespace {

// Each new block is as large as all before it together, within these bounds:
// a small table takes a page or two, a large one a block per megabyte.
constexpr std::size_t smallestBlock = 4096;
constexpr std::size_t largestBlock = 1 << 20;

} // namespace

char* TextBlocks::allocate(std::size_t n) {
    if (n > room_) {
        addBlock(std::max(n, std::clamp(allocated_, smallestBlock, largestBlock)));
    }
    char* const piece = next_;
    next_ += n;
    room_ -= n;
    handedOut_ += n;
    return piece;
}

void TextBlocks::reserve(std::size_t n) {
    if (n > room_) {
        addBlock(n);
    }
}

void TextBlocks::addBlock(std::size_t size) {
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    next_ = blocks_.back().get();
    room_ = size;
    allocated_ += size;
}
