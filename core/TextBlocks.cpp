#include "core/TextBlocks.h"

#include <algorithm>

namespace {

// Each new block is as large as all before it together, within these bounds:
// a small table takes a page or two, a large one a block per megabyte.
constexpr std::size_t smallestBlock = 4096;
constexpr std::size_t largestBlock = 1 << 20;

} // namespace

TextBlocks& TextBlocks::operator=(TextBlocks&& other) noexcept {
    if (this != &other) {
        blocks_ = std::exchange(other.blocks_, {});
        next_ = std::exchange(other.next_, nullptr);
        room_ = std::exchange(other.room_, 0);
        allocated_ = std::exchange(other.allocated_, 0);
        handedOut_ = std::exchange(other.handedOut_, 0);
        unused_ = std::exchange(other.unused_, 0);
    }
    return *this;
}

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
