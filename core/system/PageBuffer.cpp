/*
 * Maps private pages straight from the kernel, outside the heap.
 */
#include "core/system/PageBuffer.h"

#include <new>
#include <sys/mman.h>

PageBuffer::PageBuffer(std::size_t size) : size_(size) {
    void* const pages =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A size of 0 ends here too, as mmap refuses it.
    if (pages == MAP_FAILED) {
        throw std::bad_alloc();
    }
    data_ = static_cast<char*>(pages);
}

PageBuffer::~PageBuffer() {
    munmap(data_, size_);
}
