#include "core/system/SingleInstance.h"

#include "core/system/FilePaths.h"
#include "core/system/Fnv1a.h"
#include "core/system/OwnFolder.h"
#include "core/system/UserFolders.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

constexpr auto retryPause = std::chrono::milliseconds(5);

std::string failed(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

struct Address {
    sockaddr_un addr{};
    socklen_t length = 0;

    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&addr); }
};

// The socket `name` in the folder `folder`, open as `dir`. A path too long
// for a socket address is reached through the open folder instead.
Address addressIn(const std::string& folder, int dir, const std::string& name) {
    Address a;
    a.addr.sun_family = AF_UNIX;
    std::string path = folder + name;
    if (path.size() >= sizeof a.addr.sun_path) {
        path = "/proc/self/fd/" + std::to_string(dir) + "/" + name;
    }
    std::memcpy(a.addr.sun_path, path.c_str(), path.size() + 1);
    a.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return a;
}

int remainingMs(SteadyTime deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

enum class Asked { Shown, NoAnswer, NobodyListens };

// Asks the holder listening at `address` to show its window and waits for
// its answer until `deadline`. Nobody listens there yet when there is no
// socket, or one left by a killed holder; no answer comes when too many
// starts wait at once, the holder went or dropped the connection, or did
// not answer in time. It never throws: while another program holds the
// lock, this one must not run.
Asked askToShow(const Address& address, SteadyTime deadline) {
    const FileDescriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const char request = SingleInstance::ShowRequest;
    if (!client || connect(client.get(), address.get(), address.length) != 0) {
        return Asked::NobodyListens;
    }
    if (send(client.get(), &request, 1, MSG_NOSIGNAL) != 1) {
        return Asked::NoAnswer;
    }
    pollfd p{client.get(), POLLIN, 0};
    int ready = 0;
    while ((ready = poll(&p, 1, remainingMs(deadline))) < 0 && errno == EINTR) {
    }
    char answer = 0;
    ssize_t n = 0;
    if (ready == 1) {
        while ((n = read(client.get(), &answer, 1)) < 0 && errno == EINTR) {
        }
    }
    return n == 1 && answer == SingleInstance::ShowAnswer ? Asked::Shown : Asked::NoAnswer;
}

// Listens at `address`, the socket `name` in the folder open as `dir`; a
// socket still there was left by a holder that is gone. Nothing, and `why`
// says why, where it cannot.
std::optional<FileDescriptor> listenAt(const Address& address, int dir, const std::string& name,
                                       const std::string& folder, std::string& why) {
    if (unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) {
        why = failed("cannot remove " + folder + name, errno);
        return std::nullopt;
    }
    std::optional<FileDescriptor> listener(
        std::in_place, ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!*listener || bind(listener->get(), address.get(), address.length) != 0 ||
        listen(listener->get(), SOMAXCONN) != 0) {
        why = failed("cannot listen on " + folder + name, errno);
        return std::nullopt;
    }
    return listener;
}

} // namespace

std::string SingleInstance::folderFor(const EnvironmentLookup& getenv) {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) &&
        OwnFolder::ownAndClosed(st, OwnFolder::othersMayNotEnter)) {
        std::string folder = runtime;
        if (!folder.ends_with('/')) {
            folder += '/';
        }
        return folder + "velmora/";
    }
    return stateLocation(getenv);
}

std::string SingleInstance::nameFor(const std::string& schedulePath) {
    return Fnv1a::hexOf(resolvedAsFarAsItExists(schedulePath));
}

SingleInstance::SingleInstance(const std::string& schedulePath, const EnvironmentLookup& getenv,
                               std::chrono::milliseconds patience, Ask ask)
    : lock_(schedulePath, stateLocation(getenv)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    const OwnFolder folder(folderFor(getenv), true, OwnFolder::othersMayNotEnter);
    const std::string name = nameFor(schedulePath);
    const std::string socketName = name + ".socket";
    std::optional<Address> address;
    if (!folder.own()) {
        handoverProblem_ = folder.refusal();
    } else if (guardFile_.emplace(openat(folder.fd(), (name + ".lock").c_str(),
                                         O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
               !*guardFile_) {
        handoverProblem_ = failed("cannot open " + folder.path() + name + ".lock", errno);
        guardFile_.reset();
    } else {
        address = addressIn(folder.path(), folder.fd(), socketName);
    }
    bool reached = false;
    for (;;) {
        if (takeLocks()) {
            // The socket's name is the holder's of its lock file alone.
            if (address && guardLock_) {
                socket_ =
                    listenAt(*address, folder.fd(), socketName, folder.path(), handoverProblem_);
            }
            outcome_ = Outcome::Holder;
            return;
        }
        if (ask == Ask::Nothing) {
            outcome_ = Outcome::Elsewhere;
            return;
        }
        if (address) {
            const Asked asked = askToShow(*address, deadline);
            if (asked == Asked::Shown) {
                outcome_ = Outcome::Shown;
                return;
            }
            reached = reached || asked == Asked::NoAnswer;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            outcome_ = reached ? Outcome::NoAnswer : Outcome::Unreachable;
            return;
        }
        std::this_thread::sleep_for(retryPause);
    }
}

bool SingleInstance::takeLocks() {
    try {
        if (!lock_.take()) {
            holder_ = lock_.holder();
            return false;
        }
        if (!guardFile_) {
            return true;
        }
        guardLock_ = FileLock::tryLock(guardFile_->get());
        if (guardLock_) {
            return true;
        }
        struct stat st {};
        holder_ = fstat(guardFile_->get(), &st) == 0 ? FileLock::holderOf(st) : 0;
        lock_.release();
        return false;
    } catch (const std::system_error& e) {
        // A lock that cannot be tried at all (no descriptor left) leaves the
        // schedule as unguarded as a missing folder would.
        handoverProblem_ = e.what();
        lock_.release();
        guardFile_.reset();
        return true;
    }
}
