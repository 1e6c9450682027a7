#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

// A recording of raw signed 16-bit little-endian mono samples at 22050 Hz,
// read whole from a file that may still be growing or may not exist yet.
class RawSound {
public:
    static constexpr int rate = 22050;

    explicit RawSound(const std::filesystem::path& file);

    std::size_t count() const { return samples_.size(); }
    double seconds() const { return static_cast<double>(count()) / rate; }
    // Root mean square and largest magnitude, in sample units (full scale 32768).
    double rms() const;
    int peak() const;

private:
    std::vector<std::int16_t> samples_;
};
