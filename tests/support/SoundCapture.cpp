/*
 * Describes a sink that captures sound into a file, and polls that file until its size holds
 * steady.
 */
#include "tests/support/SoundCapture.h"

#include "tests/support/RawSound.h"
#include "tests/support/WaitFor.h"

namespace fs = std::filesystem;

std::string captureSink(const fs::path& raw, bool realTime) {
    // Unbuffered writes let the file's size follow the sound as it arrives, which the settling
    // check relies on.
    return "audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=" +
           std::to_string(RawSound::rate) +
           ",channels=1 ! filesink buffer-mode=unbuffered sync=" + (realTime ? "true" : "false") +
           " location=\"" + raw.string() + "\"";
}

std::uintmax_t sizeOf(const fs::path& file) {
    std::error_code err;
    const std::uintmax_t size = fs::file_size(file, err);
    return err ? 0 : size;
}

bool waitUntilSettled(const fs::path& raw, double minSeconds) {
    std::uintmax_t last = 0;
    int still = 0;
    return waitFor([&] {
        const std::uintmax_t now = sizeOf(raw);
        // Any growth restarts the count, so five polls in a row, about 100 ms, must find the size
        // unchanged.
        still = now == last ? still + 1 : 0;
        last = now;
        return RawSound(raw).seconds() >= minSeconds && still >= 5;
    });
}
