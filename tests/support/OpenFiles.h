#pragma once

#include <cstddef>
#include <filesystem>

// What this process holds open, read from /proc/self/fd.

// Whether the process holds the file open.
bool isOpen(const std::filesystem::path& file);

// How many descriptors the process holds.
std::size_t openDescriptorCount();
