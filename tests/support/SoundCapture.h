#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// What a player's tests need to hear what it plays: an audio output that
// writes to a file, and a wait on that file.

// An audio output (a GStreamer description) that writes what it plays to a
// raw file as RawSound reads it; in real time, or as fast as the file decodes.
std::string captureSink(const std::filesystem::path& raw, bool realTime);

// A file's size; 0 while it does not exist.
std::uintmax_t sizeOf(const std::filesystem::path& file);

// Waits until a capture holds at least minSeconds of sound and has then
// stopped growing for a while.
bool waitUntilSettled(const std::filesystem::path& raw, double minSeconds);
