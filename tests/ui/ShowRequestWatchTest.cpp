/*
 * Holds one instance of the program inside the test process, opens a thousand connections to its
 * socket from a second thread and starts a second instance from a third. The main thread spins
 * until each step is done, so that the timer, the watch and the holder's side of the connections
 * can all be served there. The flood must be complete before the second start, and stays open
 * until the holder has closed every connection of it.
 */
#include "ui/ShowRequestWatch.h"
#include "core/system/SingleInstance.h"
#include "tests/support/EnvironmentOf.h"
#include "tests/support/SpinUntil.h"
#include "tests/support/TempDir.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr int failureBoundMs = 60000;
constexpr int floodSize = 1000;

// Room for the flood's descriptors besides the program's own.
void allowDescriptors(rlim_t count) {
    // Only the soft limit is raised, never past the hard one, and a limit that is already high
    // enough stays as it is.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < count) {
        limit.rlim_cur = std::min(count, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int connectTo(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The structure starts zeroed and its last byte is never written, so the path stays
    // terminated.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the other end has closed the connection `fd`.
bool closedByPeer(int fd) {
    // A timeout of 0 makes this a look, not a wait. A closed connection reads as 0 bytes and a
    // broken one as -1; a waiting byte would give 1, and peeking leaves it in place.
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    return poll(&p, 1, 0) == 1 && recv(fd, &c, 1, MSG_DONTWAIT | MSG_PEEK) <= 0;
}

// The program's holder with its requests watched by the event loop, while
// a thousand connections of the same user stay silent: a timer like the
// window's tick keeps its pace, a real second start is still answered and
// shown, and the silent connections are let go without anything arriving.
TEST(ShowRequestWatchTest, AThousandSilentConnectionsDelayNoTickAndASecondStartIsShown) {
    // Both ends of each connection live in this process, so 1000 connections take 2000
    // descriptors; 256 are left for the rest.
    allowDescriptors(2 * floodSize + 256);
    TempDir dir;
    const std::string runtime = dir.file("runtime");
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    const std::string schedule = dir.file("bs.dat");
    const EnvironmentLookup env =
        environmentOf({{"XDG_RUNTIME_DIR", runtime}, {"HOME", dir.file("home")}});
    const std::string socketPath =
        SingleInstance::folderFor(env) + SingleInstance::nameFor(schedule) + ".socket";

    SingleInstance holder(schedule, env);
    ASSERT_EQ(holder.outcome(), SingleInstance::Outcome::Holder);
    ShowRequestWatch watch(holder.socket());
    int shows = 0;
    QObject::connect(&watch, &ShowRequestWatch::showRequested, [&] { ++shows; });

    QTimer tick;
    auto last = SteadyClock::now();
    SteadyClock::duration longestGap{};
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = SteadyClock::now();
        longestGap = std::max(longestGap, now - last);
        last = now;
    });
    tick.start(50);

    std::vector<int> flood;
    std::atomic<bool> floodOpen = false;
    // A connect can block while the listener's queue is full, so it must not run on the thread
    // that accepts. The main thread leaves the vector alone until floodOpen is set, which hands it
    // over complete.
    std::jthread flooder([&] {
        for (int i = 0; i < floodSize; ++i) {
            flood.push_back(connectTo(socketPath));
        }
        floodOpen = true;
    });
    spinUntil([&] { return floodOpen.load(); }, failureBoundMs);
    ASSERT_TRUE(floodOpen);
    ASSERT_EQ(std::count(flood.begin(), flood.end(), -1), 0) << "the flood could not connect";

    // The second start runs on its own thread because its answer has to come from the main thread,
    // which goes on spinning below.
    auto second =
        std::async(std::launch::async, [&] { return SingleInstance(schedule, env).outcome(); });
    spinUntil([&] { return second.wait_for(0s) == std::future_status::ready; }, failureBoundMs);
    ASSERT_EQ(second.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(second.get(), SingleInstance::Outcome::Shown);
    EXPECT_EQ(shows, 1);

    spinUntil([&] { return std::all_of(flood.begin(), flood.end(), closedByPeer); },
              failureBoundMs);
    EXPECT_EQ(std::count_if(flood.begin(), flood.end(), closedByPeer), floodSize)
        << "silent connections were kept";
    EXPECT_LT(longestGap, 10s) << "the tick stood still";
    for (const int fd : flood) {
        close(fd);
    }
}

} // namespace
