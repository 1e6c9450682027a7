/*
 * Loads a whole capture at construction and measures it afterwards; a file that cannot be opened
 * leaves no samples, and both measures then give 0.
 */
#include "tests/support/RawSound.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

RawSound::RawSound(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        return;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A read can yield fewer bytes than the size found at opening, so only those really read are
    // kept.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    samples_.reserve(bytes.size() / 2);
    // An odd last byte is half a sample and is dropped: 5 bytes give 2 samples.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        samples_.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
    }
}

double RawSound::rms() const {
    if (samples_.empty()) {
        return 0;
    }
    double sum = 0;
    for (const std::int16_t s : samples_) {
        sum += static_cast<double>(s) * s;
    }
    return std::sqrt(sum / static_cast<double>(samples_.size()));
}

int RawSound::peak() const {
    int peak = 0;
    for (const std::int16_t s : samples_) {
        // As an int, -32768 has the magnitude 32768, which 16 bits cannot hold.
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return peak;
}
