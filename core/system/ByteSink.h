#pragma once

#include <cstddef>

// Where written bytes go. A write takes every byte it is given or raises what
// stopped it: std::system_error with the errno of a failed system call.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(const char* data, std::size_t size) = 0;
};
