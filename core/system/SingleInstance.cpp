#include "core/system/SingleInstance.h"

#include "core/system/FilePaths.h"
#include "core/system/Fnv1a.h"
#include "core/system/SystemError.h"
#include "core/system/UserFolders.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

constexpr auto retryPause = std::chrono::milliseconds(5);

// Whether a folder belongs to this user and nobody else may enter it.
bool isPrivate(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

[[noreturn]] void refuse(const std::string& folder) {
    throwSystemError(EACCES, ("the folder " + folder + " is not this user's alone").c_str());
}

// Opens the guard's folder `folder` (with its trailing "/"), making it and
// the folders above it that are missing, each closed to everyone else.
int openFolder(const std::string& folder) {
    if (folder.empty()) {
        throwSystemError(ENOENT, "no folder for the guard: no runtime folder and no home");
    }
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        const std::string above = folder.substr(0, slash);
        if (mkdir(above.c_str(), 0700) != 0 && errno != EEXIST) {
            throwSystemError(errno, ("mkdir " + above).c_str());
        }
    }
    // Without its trailing "/", so that a link in its place is not followed.
    const std::string path = folder.substr(0, folder.size() - 1);
    const int dir = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) {
        if (errno == ELOOP || errno == ENOTDIR) {
            refuse(folder);
        }
        throwSystemError(errno, ("open " + folder).c_str());
    }
    return dir;
}

// Refuses a folder that another user could enter or change.
void checkFolder(int dir, const std::string& folder) {
    struct stat st {};
    if (fstat(dir, &st) != 0) {
        throwSystemError(errno, ("fstat " + folder).c_str());
    }
    if (!isPrivate(st)) {
        refuse(folder);
    }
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

// Asks the holder listening at `address` to show its window and waits for
// its answer until `deadline`; false when nobody listens there yet (no
// socket, or one left by a killed holder), too many starts wait at once, the
// holder went or dropped the connection, or no answer came in time. It never
// throws: while another program holds the lock, this one must not run.
bool askToShow(const Address& address, SteadyTime deadline) {
    const FileDescriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const char request = SingleInstance::ShowRequest;
    if (!client || connect(client.get(), address.get(), address.length) != 0 ||
        send(client.get(), &request, 1, MSG_NOSIGNAL) != 1) {
        return false;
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
    return n == 1 && answer == SingleInstance::ShowAnswer;
}

} // namespace

std::string SingleInstance::folderFor(const EnvironmentLookup& getenv) {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &st) == 0 && isPrivate(st)) {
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
                               std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    const std::string folder = folderFor(getenv);
    const FileDescriptor dir(openFolder(folder));
    checkFolder(dir.get(), folder);
    const std::string name = nameFor(schedulePath);
    const std::string socketName = name + ".socket";
    const Address address = addressIn(folder, dir.get(), socketName);
    lock_.emplace(openat(dir.get(), (name + ".lock").c_str(),
                         O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!*lock_) {
        throwSystemError(errno, ("open " + folder + name + ".lock").c_str());
    }
    for (;;) {
        if (flock(lock_->get(), LOCK_EX | LOCK_NB) == 0) {
            // A socket still there was left by a holder that is gone.
            if (unlinkat(dir.get(), socketName.c_str(), 0) != 0 && errno != ENOENT) {
                throwSystemError(errno, ("unlink " + folder + socketName).c_str());
            }
            socket_.emplace(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
            if (!*socket_ || bind(socket_->get(), address.get(), address.length) != 0 ||
                listen(socket_->get(), SOMAXCONN) != 0) {
                throwSystemError(errno, ("listen on " + folder + socketName).c_str());
            }
            outcome_ = Outcome::Holder;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            throwSystemError(errno, "flock");
        }
        if (askToShow(address, deadline)) {
            lock_.reset();
            outcome_ = Outcome::Shown;
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            lock_.reset();
            outcome_ = Outcome::NoAnswer;
            return;
        }
        std::this_thread::sleep_for(retryPause);
    }
}
