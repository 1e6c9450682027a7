#include "core/SingleInstance.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// How long a request may take to arrive once its sender has connected.
constexpr int requestWaitMs = 200;
constexpr auto retryPause = std::chrono::milliseconds(5);

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

std::uint64_t fnv1a64(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3;
    }
    return hash;
}

// The path with every link resolved, as far as the path exists: a file that
// does not exist yet is named by its resolved folder.
std::string resolved(const std::string& path) {
    std::error_code failed;
    if (const auto real = std::filesystem::weakly_canonical(path, failed); !failed) {
        return real.string();
    }
    const auto absolute = std::filesystem::absolute(path, failed);
    return (failed ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

struct Address {
    sockaddr_un addr{};
    socklen_t length = 0;
};

Address abstractAddress(const std::string& name) {
    Address a;
    a.addr.sun_family = AF_UNIX;
    // sun_path[0] stays NUL: the name lives in the abstract namespace.
    const std::size_t n = std::min(name.size(), sizeof a.addr.sun_path - 1);
    std::memcpy(a.addr.sun_path + 1, name.data(), n);
    a.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    return a;
}

int newSocket() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        fail("socket");
    }
    return fd;
}

const sockaddr* asSockaddr(const Address& a) {
    return reinterpret_cast<const sockaddr*>(&a.addr);
}

// Whether the process at the other end runs as this one's user, as the
// kernel saw it when that end connected or listened.
bool peerIsSameUser(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == geteuid();
}

// Reads the one byte of a request that has just connected.
bool asksToShow(int fd) {
    pollfd p{fd, POLLIN, 0};
    int ready = 0;
    while ((ready = poll(&p, 1, requestWaitMs)) < 0 && errno == EINTR) {
    }
    if (ready <= 0) {
        return false;
    }
    char request = 0;
    ssize_t n = 0;
    while ((n = read(fd, &request, 1)) < 0 && errno == EINTR) {
    }
    return n == 1 && request == SingleInstance::ShowRequest;
}

} // namespace

std::string SingleInstance::nameFor(const std::string& schedulePath) {
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(fnv1a64(resolved(schedulePath))));
    return "velmora-" + std::to_string(geteuid()) + "-" + hash;
}

SingleInstance::SingleInstance(const std::string& schedulePath, std::chrono::milliseconds patience)
    : SingleInstance(claim(nameFor(schedulePath), patience)) {}

SingleInstance::Claim SingleInstance::claim(const std::string& name,
                                            std::chrono::milliseconds patience) {
    const Address address = abstractAddress(name);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const int listener = newSocket();
        if (bind(listener, asSockaddr(address), address.length) == 0 &&
            listen(listener, SOMAXCONN) == 0) {
            return {listener, Outcome::Holder};
        }
        const int bindError = errno;
        close(listener);
        if (bindError != EADDRINUSE) {
            errno = bindError;
            fail("bind");
        }
        FileDescriptor client(newSocket());
        if (connect(client.get(), asSockaddr(address), address.length) == 0) {
            if (!peerIsSameUser(client.get())) {
                return {-1, Outcome::HeldByAnotherUser};
            }
            const char request = ShowRequest;
            if (send(client.get(), &request, 1, MSG_NOSIGNAL) == 1) {
                return {-1, Outcome::Shown};
            }
            // The holder went between the connection and the request.
        } else if (errno != ECONNREFUSED && errno != EAGAIN) {
            fail("connect");
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return {-1, Outcome::NoAnswer};
        }
        std::this_thread::sleep_for(retryPause);
    }
}

int SingleInstance::takeShowRequests() {
    int shows = 0;
    for (;;) {
        FileDescriptor connection(accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return shows;
        }
        if (peerIsSameUser(connection.get()) && asksToShow(connection.get())) {
            ++shows;
        }
    }
}
