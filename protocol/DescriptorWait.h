#pragma once

#include <chrono>

// Waits until a descriptor is ready for `events` (poll's POLLIN, POLLOUT),
// or is hung up, until the deadline; true if it is. A deadline gone by
// still looks once.
bool waitForDescriptor(int fd, short events, std::chrono::steady_clock::time_point deadline);
