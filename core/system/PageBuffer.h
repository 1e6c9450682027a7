#pragma once

#include <cstddef>

// Memory of pages of its own, mapped when it is made and given back to the
// system when it goes, so that a buffer used once leaves nothing resident
// behind, as a freed block of the heap can.
class PageBuffer {
public:
    // At least `size` bytes; std::bad_alloc when they cannot be mapped.
    explicit PageBuffer(std::size_t size);
    ~PageBuffer();
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    char* data() const { return data_; }

private:
    char* data_;
    std::size_t size_;
};
