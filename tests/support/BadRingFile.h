#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// A ring file that cannot play, made for a test, and the message that the
// player's Open must give for it (UTF-8).
struct BadRingFile {
    const char* label;
    // Relative to the folder it is made in, or absolute.
    const char* name;
    // Makes it at the path given.
    std::function<void(const std::filesystem::path&)> make;
    const char* message;
};

// Names the case in a test's output.
void PrintTo(const BadRingFile& file, std::ostream* os);

// Every kind: missing, a directory, a FIFO, a socket, a device and a link to
// one, an empty file, text named .mp3, and MIDI, which no decoder installed
// here plays.
const std::vector<BadRingFile>& badRingFiles();
