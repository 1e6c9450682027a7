#pragma once

#include <cstddef>
#include <filesystem>
#include <sys/types.h>

// What a process holds open, read from /proc/PID/fd: this process's by
// default, or a child's.

// Whether the process holds the file open.
bool isOpen(const std::filesystem::path& file, pid_t pid = 0);

// How many descriptors the process holds.
std::size_t openDescriptorCount(pid_t pid = 0);
