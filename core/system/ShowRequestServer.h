#pragma once

#include "core/system/FileDescriptor.h"

#include <chrono>
#include <cstddef>
#include <list>
#include <optional>

// Serves the requests that later starts send to the holder of a schedule
// (see SingleInstance) without ever waiting. The listening socket and every
// connection are non-blocking and watched together in one epoll set, whose
// descriptor an event loop watches: it is readable while something waits.
// Each request is read when it arrives and answered at once; it counts only
// when its start is still there to take the answer. A connection
// that stays silent costs a descriptor until it is dropped, after a bound or
// when too many are open; one from another user is dropped unread.
class ShowRequestServer {
public:
    using Time = std::chrono::steady_clock::time_point;

    // The connections kept open at once: one more drops the oldest.
    static constexpr std::size_t maxConnections = 32;
    // How long a connection may stay silent. A start waits 2 s for its
    // answer, so a request never takes this long to come.
    static constexpr std::chrono::milliseconds idleBound{5000};
    // How long the listener is left alone when the process has no
    // descriptor left to accept with and holds no connection it could drop.
    static constexpr std::chrono::milliseconds restBound{200};
    // The connections taken from the listener in one turn; what waits
    // beyond them keeps the descriptor readable for the next turn.
    static constexpr int acceptsPerTurn = 16;

    // Serves the listening, non-blocking socket `listener`, which outlives it.
    explicit ShowRequestServer(int listener);

    // Readable while a connection or a request waits.
    int descriptor() const { return epoll_.get(); }

    // Takes what has arrived: answers each request, accepts waiting
    // connections, drops the ones that went silent for too long at `now`.
    // Returns how many requests asked for the window.
    int serve(Time now = std::chrono::steady_clock::now());

    // When serve() has something to do even if nothing arrives: a silent
    // connection to drop, or a rested listener to watch again.
    std::optional<Time> nextDeadline() const;

    // The connections open now.
    std::size_t connections() const { return connections_.size(); }

private:
    struct Connection {
        Connection(int descriptor, Time accepted) : fd(descriptor), since(accepted) {}
        FileDescriptor fd;
        Time since;
    };

    int answer(int fd);
    void acceptWaiting(Time now);
    bool watch(int fd, unsigned events, int op);
    void drop(std::list<Connection>::iterator connection);

    int listener_;
    FileDescriptor epoll_;
    // Oldest first.
    std::list<Connection> connections_;
    std::optional<Time> restUntil_;
};
