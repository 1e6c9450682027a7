#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// Bytes handed out from blocks that never move: a piece stays at its address
// for as long as the store lives. Pieces are not freed one by one; a piece
// given back only counts as unused, and whoever holds the pieces copies them
// to a new store once the unused bytes are worth it.
class TextBlocks {
public:
    TextBlocks() = default;
    TextBlocks(const TextBlocks&) = delete;
    TextBlocks& operator=(const TextBlocks&) = delete;
    // The pieces move along with their blocks; the store moved from is empty.
    TextBlocks(TextBlocks&& other) noexcept { *this = std::move(other); }
    TextBlocks& operator=(TextBlocks&& other) noexcept;

    // A piece of `n` bytes, its content undefined.
    char* allocate(std::size_t n);
    // Makes room for pieces of `n` bytes in all, so that allocating them
    // cannot fail.
    void reserve(std::size_t n);
    // A piece of `n` bytes handed out before is no longer used.
    void release(std::size_t n) { unused_ += n; }

    // The bytes of the pieces handed out, those given back included.
    std::size_t handedOut() const { return handedOut_; }
    std::size_t unused() const { return unused_; }

private:
    void addBlock(std::size_t size);

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* next_ = nullptr;
    std::size_t room_ = 0;
    std::size_t allocated_ = 0;
    std::size_t handedOut_ = 0;
    std::size_t unused_ = 0;
};
