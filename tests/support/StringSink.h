#pragma once

#include "core/system/ByteSink.h"

#include <string>

// Keeps every byte written to it.
class StringSink final : public ByteSink {
public:
    void write(const char* data, std::size_t size) override { bytes.append(data, size); }

    std::string bytes;
};
