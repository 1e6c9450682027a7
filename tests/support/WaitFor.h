#pragma once

#include <chrono>
#include <functional>

// Polls `done` every 20 ms until it holds; false if it did not by the timeout,
// a bound that only a fault reaches, even on a busy machine.
bool waitFor(const std::function<bool()>& done,
             std::chrono::milliseconds timeout = std::chrono::seconds(60));
