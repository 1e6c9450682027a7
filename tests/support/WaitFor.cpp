/*
 * Sleeps the calling thread between checks, running no event loop itself.
 */
#include "tests/support/WaitFor.h"

#include <thread>

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        // Reached only after a failed check, so even a zero timeout tries `done` once.
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
