#pragma once

#include "tests/support/TempDir.h"

#include <filesystem>
#include <string>
#include <string_view>

// Files for one test run, made in a private temporary folder that is removed
// at the end: tones encoded by ffmpeg, and files of given bytes.
class SoundFixtures {
public:
    const std::filesystem::path& dir() const { return dir_.path(); }

    // A 440 Hz mono tone at one eighth of full scale, encoded by the name's
    // extension: ".wav" (16-bit PCM), ".mp3", ".wma" (WMA 2 in ASF), ".ogg"
    // or ".oga" (Vorbis in Ogg), ".flac" or ".opus" (Opus in Ogg). The name is
    // relative to dir() and may name subfolders.
    std::filesystem::path tone(const std::string& name, double seconds) const;
    // A file holding the given bytes.
    std::filesystem::path file(const std::string& name, std::string_view bytes) const;

private:
    TempDir dir_;
};

// The test run's one fixtures folder, made at its first use.
const SoundFixtures& sounds();
