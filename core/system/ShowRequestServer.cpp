#include "core/system/ShowRequestServer.h"

#include "core/system/SingleInstance.h"
#include "core/system/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Whether the process at the other end ran as this one's user when it
// connected.
bool peerIsSameUser(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == geteuid();
}

} // namespace

ShowRequestServer::ShowRequestServer(int listener)
    : listener_(listener), epoll_(epoll_create1(EPOLL_CLOEXEC)) {
    if (!epoll_) {
        throwSystemError(errno, "epoll_create1");
    }
    if (!watch(listener_, EPOLLIN, EPOLL_CTL_ADD)) {
        throwSystemError(errno, "epoll_ctl");
    }
}

bool ShowRequestServer::watch(int fd, unsigned events, int op) {
    epoll_event event{};
    event.events = events;
    event.data.fd = fd;
    return epoll_ctl(epoll_.get(), op, fd, &event) == 0;
}

void ShowRequestServer::drop(std::list<Connection>::iterator connection) {
    // Taken out of the set by hand: a program being started may hold a copy
    // of the descriptor for a moment, and the set would keep it until then.
    epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, connection->fd.get(), nullptr);
    connections_.erase(connection);
}

int ShowRequestServer::serve(Time now) {
    if (restUntil_ && now >= *restUntil_) {
        watch(listener_, EPOLLIN, EPOLL_CTL_MOD);
        restUntil_.reset();
    }
    int shows = 0;
    epoll_event events[maxConnections + 1];
    const int ready = epoll_wait(epoll_.get(), events, std::size(events), 0);
    bool listenerReady = false;
    for (int i = 0; i < ready; ++i) {
        if (events[i].data.fd == listener_) {
            listenerReady = true;
        } else {
            shows += answer(events[i].data.fd);
        }
    }
    // Accepted after the requests are answered: a connection dropped to
    // make room is never one that has just been answered in this turn.
    if (listenerReady) {
        acceptWaiting(now);
    }
    while (!connections_.empty() && now - connections_.front().since >= idleBound) {
        drop(connections_.begin());
    }
    return shows;
}

int ShowRequestServer::answer(int fd) {
    const auto connection = std::find_if(connections_.begin(), connections_.end(),
                                         [fd](const Connection& c) { return c.fd.get() == fd; });
    if (connection == connections_.end()) {
        return 0;
    }
    char request = 0;
    ssize_t n = 0;
    while ((n = read(fd, &request, 1)) < 0 && errno == EINTR) {
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return 0;
    }
    // A fresh connection has room for one byte: the answer never waits. A
    // start that has given up and gone takes no answer and shows nothing.
    const char answer = SingleInstance::ShowAnswer;
    const bool show = n == 1 && request == SingleInstance::ShowRequest &&
                      send(fd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
    drop(connection);
    return show ? 1 : 0;
}

void ShowRequestServer::acceptWaiting(Time now) {
    std::size_t accepted = 0;
    for (int taken = 0; taken < acceptsPerTurn;) {
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return;
            }
            // Out of descriptors or memory: a connection that has stayed
            // silent since an earlier turn makes room; without one the
            // listener rests, which would otherwise stay readable and be
            // tried again at once, over and over.
            if ((errno == EMFILE || errno == ENFILE) && connections_.size() > accepted) {
                drop(connections_.begin());
                ++taken;
                continue;
            }
            watch(listener_, 0, EPOLL_CTL_MOD);
            restUntil_ = now + restBound;
            return;
        }
        ++taken;
        if (!peerIsSameUser(fd)) {
            close(fd);
            continue;
        }
        if (connections_.size() >= maxConnections) {
            drop(connections_.begin());
        }
        connections_.emplace_back(fd, now);
        if (watch(fd, EPOLLIN, EPOLL_CTL_ADD)) {
            ++accepted;
        } else {
            connections_.pop_back();
        }
    }
}

std::optional<ShowRequestServer::Time> ShowRequestServer::nextDeadline() const {
    std::optional<Time> next = restUntil_;
    if (!connections_.empty()) {
        const Time idle = connections_.front().since + idleBound;
        next = next ? std::min(*next, idle) : idle;
    }
    return next;
}
