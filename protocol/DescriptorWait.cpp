/*
 * Spends one absolute deadline over as many poll calls as it takes.
 */
#include "protocol/DescriptorWait.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

bool waitForDescriptor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    using Clock = std::chrono::steady_clock;
    for (;;) {
        const auto left = std::max(deadline - Clock::now(), Clock::duration::zero());
        // Rounded up, since a last 0.3 ms cut to 0 would make the loop spin.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        pollfd wanted{fd, events, 0};
        // A deadline of time_point::max() does not fit poll's int, so the loop waits a minute at a
        // time.
        const int n = poll(&wanted, 1, static_cast<int>(std::min<decltype(ms)>(ms, 60'000)));
        if (n > 0) {
            return true;
        }
        if ((n < 0 && errno != EINTR) || (n == 0 && Clock::now() >= deadline)) {
            return false;
        }
    }
}
