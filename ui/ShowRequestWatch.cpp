/*
 * Runs the server when its socket is readable or a deadline passes; both lead to serve(), which
 * sets the timer anew each time.
 */
#include "ui/ShowRequestWatch.h"

#include <algorithm>
#include <chrono>

ShowRequestWatch::ShowRequestWatch(int listener, QObject* parent)
    : QObject(parent), server_(listener), notifier_(server_.descriptor(), QSocketNotifier::Read) {
    deadline_.setSingleShot(true);
    connect(&notifier_, &QSocketNotifier::activated, this, &ShowRequestWatch::serve);
    connect(&deadline_, &QTimer::timeout, this, &ShowRequestWatch::serve);
}

void ShowRequestWatch::serve() {
    const auto now = std::chrono::steady_clock::now();
    int shows = server_.serve(now);
    if (const auto next = server_.nextDeadline()) {
        // Rounded up, so that the timer does not come back just before it.
        deadline_.start(std::max(std::chrono::milliseconds(0),
                                 std::chrono::ceil<std::chrono::milliseconds>(*next - now)));
    } else {
        deadline_.stop();
    }
    // Emitted last, so that a slot finds the timer already set for the next deadline.
    for (; shows > 0; --shows) {
        emit showRequested();
    }
}
