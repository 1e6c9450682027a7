/*
 * Plays out claims on one schedule against each other and checks who ends up holding it. A claim
 * competes for a Unix socket name derived from the user and the resolved schedule path: whoever
 * binds and listens is the holder, and a later claim connects to it and sends a byte asking for
 * the window. The fixture gives each test its own folder, so its names do not meet those of a
 * running program. Raw sockets, a forked child and a lowered user stand in for holders and callers
 * that SingleInstance itself would not produce.
 */
#include "core/SingleInstance.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Outcome = SingleInstance::Outcome;

// On a listening socket, being readable means that a connection waits to be accepted. A timeout
// (0) and an error (-1) both come out as false, so a test fails instead of hanging.
bool readable(int fd, int ms = 5000) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) == 1;
}

// A socket of a process that is not this program, for the name that this
// process's program would use for `schedule`.
class RawSocket {
public:
    explicit RawSocket(const std::string& schedule)
        : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)), address_(address(schedule)) {}
    ~RawSocket() { close(); }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool bindToName() { return bind(fd_, name(), address_.second) == 0; }
    bool connectToName() { return connect(fd_, name(), address_.second) == 0; }
    bool listen() { return ::listen(fd_, 8) == 0; }
    bool send(char c) { return ::send(fd_, &c, 1, MSG_NOSIGNAL) == 1; }
    // What the first connection waiting on this listening socket sent before
    // it closed: the bytes, "" for nothing.
    std::string firstConnectionSent() {
        if (!readable(fd_)) {
            return "(nobody connected)";
        }
        const int connection = accept(fd_, nullptr, nullptr);
        std::string got;
        char c = 0;
        // The read blocks until the peer sends or closes, and returns 0 at the close, which ends
        // the loop. The claim must therefore have let go of its end for this to return.
        while (read(connection, &c, 1) == 1) {
            got += c;
        }
        ::close(connection);
        return got;
    }
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            // The destructor closes again after an explicit close; without the reset it could
            // close a descriptor that has since been given the same number.
            fd_ = -1;
        }
    }

private:
    static std::pair<sockaddr_un, socklen_t> address(const std::string& schedule) {
        const std::string name = SingleInstance::nameFor(schedule);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The first byte of sun_path stays zero, which puts the name in Linux's abstract
        // namespace: no file appears, and the name is free again once its socket is closed.
        std::memcpy(addr.sun_path + 1, name.data(), name.size());
        // An abstract name has no terminator, so the length alone says where it ends. With
        // sun_path at offset 2, a name of 20 bytes gives 2 + 1 + 20 = 23; passing the size of the
        // whole structure would make the trailing zeros part of another name.
        return {addr, static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())};
    }
    const sockaddr* name() const { return reinterpret_cast<const sockaddr*>(&address_.first); }

    int fd_;
    std::pair<sockaddr_un, socklen_t> address_;
};

class SingleInstanceTest : public testing::Test {
protected:
    TempDir dir;
    std::string schedule = dir.file("bs.dat");

    // The requests that have reached `holder`, once the first has.
    static int requestsAt(SingleInstance& holder) {
        // The wait comes first because a request may still be on its way; a holder that nobody
        // reaches counts as 0.
        return readable(holder.socket()) ? holder.takeShowRequests() : 0;
    }
};

TEST_F(SingleInstanceTest, TheFirstClaimHoldsAndASecondAsksItToShowTheWindow) {
    SingleInstance holder(schedule);
    ASSERT_EQ(holder.outcome(), Outcome::Holder);
    ASSERT_GE(holder.socket(), 0);
    EXPECT_EQ(holder.takeShowRequests(), 0) << "a request before anyone asked";

    SingleInstance second(schedule);
    EXPECT_EQ(second.outcome(), Outcome::Shown);
    EXPECT_EQ(second.socket(), -1);
    EXPECT_EQ(requestsAt(holder), 1);
    EXPECT_EQ(holder.takeShowRequests(), 0) << "a request was taken twice";

    // Each claimant is a temporary, gone before the next one starts. Its request stays queued at
    // the holder, so a single take afterwards finds all three.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SingleInstance(schedule).outcome(), Outcome::Shown);
    }
    EXPECT_EQ(requestsAt(holder), 3);
}

TEST_F(SingleInstanceTest, TheSameFileThroughLinksIsTheSameSchedule) {
    fs::create_directory(dir.file("real"));
    const std::string real = dir.file("real/bs.dat");
    std::ofstream(real).put('\0');
    fs::create_directory_symlink(dir.file("real"), dir.file("linked"));
    fs::create_directory(dir.file("other"));
    fs::create_symlink(real, dir.file("other/bs.dat"));
    // This folder stays without a schedule, so the last case covers a path whose folder resolves
    // through a link while the file itself does not exist yet.
    fs::create_directory(dir.file("empty"));
    fs::create_directory_symlink(dir.file("empty"), dir.file("empty-linked"));

    const struct {
        std::string held;
        std::string claimed;
    } cases[] = {
        {real, dir.file("linked/bs.dat")},
        {real, dir.file("other/bs.dat")},
        {real, dir.file("real/../real/./bs.dat")},
        {dir.file("empty/bs.dat"), dir.file("empty-linked/bs.dat")},
    };
    for (const auto& c : cases) {
        // The holder lives for one round. The first three cases resolve to the same file, so the
        // next round could not become holder if this one still held the name.
        SingleInstance holder(c.held);
        ASSERT_EQ(holder.outcome(), Outcome::Holder) << c.held;
        EXPECT_EQ(SingleInstance(c.claimed).outcome(), Outcome::Shown) << c.claimed;
        EXPECT_EQ(requestsAt(holder), 1) << c.claimed;
    }
}

TEST_F(SingleInstanceTest, SchedulesInDifferentFoldersAreHeldSideBySide) {
    fs::create_directory(dir.file("a"));
    fs::create_directory(dir.file("b"));
    // The schedule in b is a link to a file of another name, so a name is taken both from a plain
    // missing path and from one that a link leads elsewhere.
    std::ofstream(dir.file("b/elsewhere.dat")).put('\0');
    fs::create_symlink(dir.file("b/elsewhere.dat"), dir.file("b/bs.dat"));

    SingleInstance a(dir.file("a/bs.dat"));
    SingleInstance b(dir.file("b/bs.dat"));
    EXPECT_EQ(a.outcome(), Outcome::Holder);
    EXPECT_EQ(b.outcome(), Outcome::Holder);
    EXPECT_NE(SingleInstance::nameFor(dir.file("a/bs.dat")),
              SingleInstance::nameFor(dir.file("b/bs.dat")));
}

TEST_F(SingleInstanceTest, TheScheduleIsFreeOnceTheHolderCloses) {
    auto holder = std::make_unique<SingleInstance>(schedule);
    ASSERT_EQ(holder->outcome(), Outcome::Holder);
    holder.reset();
    EXPECT_EQ(SingleInstance(schedule).outcome(), Outcome::Holder);
}

TEST_F(SingleInstanceTest, TheScheduleIsFreeOnceTheHolderIsKilled) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstance holder(schedule);
        const char held = holder.outcome() == Outcome::Holder ? 'y' : 'n';
        // Written after the claim is settled, this byte keeps the parent's read waiting until the
        // child's outcome is known.
        [[maybe_unused]] const ssize_t n = write(ready[1], &held, 1);
        // Keeps the child alive with its claim until SIGKILL, which runs no destructor: the kernel
        // alone has to free the name.
        pause();
        _exit(0);
    }
    // With the parent's copy of the write end closed, a child that dies early gives the read an
    // end of file instead of blocking it forever.
    close(ready[1]);
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    close(ready[0]);
    EXPECT_EQ(held, 'y');
    EXPECT_EQ(SingleInstance(schedule).outcome(), Outcome::Shown);

    kill(child, SIGKILL);
    int status = 0;
    // Once the child is reaped its descriptors are closed, so the claim below cannot run into a
    // socket that is still going away.
    waitpid(child, &status, 0);
    EXPECT_EQ(SingleInstance(schedule).outcome(), Outcome::Holder);
}

TEST_F(SingleInstanceTest, AProgramStartedByTheHolderDoesNotKeepTheScheduleHeld) {
    auto holder = std::make_unique<SingleInstance>(schedule);
    ASSERT_EQ(holder->outcome(), Outcome::Holder);
    pid_t sleeper = 0;
    char sleep[] = "sleep";
    char seconds[] = "30";
    char* argv[] = {sleep, seconds, nullptr};
    // The sleeper inherits each descriptor that is not close-on-exec. An inherited holder's socket
    // would keep the name bound after the holder is gone.
    ASSERT_EQ(posix_spawnp(&sleeper, "sleep", nullptr, nullptr, argv, environ), 0);

    holder.reset();
    // Claimed while the sleeper still runs; after the kill the name would be free even if the
    // sleeper had inherited the socket.
    const Outcome afterwards = SingleInstance(schedule).outcome();
    kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);
    EXPECT_EQ(afterwards, Outcome::Holder);
}

TEST_F(SingleInstanceTest, AClaimWaitsForAHolderThatIsNotListeningYet) {
    RawSocket starting(schedule);
    ASSERT_TRUE(starting.bindToName());
    // The claim blocks while the name is bound but refuses connections, so it runs on a thread of
    // its own. The timeout below shows that it is still waiting after 300 ms.
    auto claim = std::async(std::launch::async, [&] { return SingleInstance(schedule).outcome(); });
    EXPECT_EQ(claim.wait_for(300ms), std::future_status::timeout);
    ASSERT_TRUE(starting.listen());
    EXPECT_EQ(claim.get(), Outcome::Shown);
    EXPECT_EQ(starting.firstConnectionSent(), std::string(1, SingleInstance::ShowRequest));
}

TEST_F(SingleInstanceTest, AClaimTakesTheScheduleWhenAStartingHolderGoes) {
    RawSocket starting(schedule);
    ASSERT_TRUE(starting.bindToName());
    auto claim = std::async(std::launch::async, [&] {
        // Handed back through the future, the instance outlives the thread, and its socket can be
        // checked while it still holds the schedule.
        auto instance = std::make_unique<SingleInstance>(schedule);
        return instance;
    });
    EXPECT_EQ(claim.wait_for(300ms), std::future_status::timeout);
    starting.close();
    const auto instance = claim.get();
    EXPECT_EQ(instance->outcome(), Outcome::Holder);
    EXPECT_GE(instance->socket(), 0);
}

TEST_F(SingleInstanceTest, AClaimGivesUpOnANameThatNobodyServes) {
    RawSocket stuck(schedule);
    ASSERT_TRUE(stuck.bindToName());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SingleInstance(schedule, 200ms).outcome(), Outcome::NoAnswer);
    // Giving up early would also yield NoAnswer, so the time shows that the claim used its whole
    // 200 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
}

TEST_F(SingleInstanceTest, OnlyAShowRequestCounts) {
    SingleInstance holder(schedule);
    ASSERT_EQ(holder.outcome(), Outcome::Holder);
    {
        // Both sockets close at the end of this block, before the holder looks: one leaves a wrong
        // byte behind, the other nothing at all.
        RawSocket other(schedule);
        ASSERT_TRUE(other.connectToName());
        ASSERT_TRUE(other.send('x'));
        RawSocket silent(schedule);
        ASSERT_TRUE(silent.connectToName());
    }
    // This connection stays open and silent while the holder takes its requests, so the take must
    // return without waiting for a byte.
    RawSocket waiting(schedule);
    ASSERT_TRUE(waiting.connectToName());
    ASSERT_TRUE(readable(holder.socket()));
    EXPECT_EQ(holder.takeShowRequests(), 0);

    ASSERT_TRUE(SingleInstance(schedule).outcome() == Outcome::Shown);
    EXPECT_EQ(requestsAt(holder), 1);
}

TEST_F(SingleInstanceTest, AnotherUsersHolderIsNotObeyed) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    // The address is worked out here, still as root, because the name contains the effective user
    // id. Built inside the block below, it would be the other user's name and never meet the
    // claim.
    RawSocket squatter(schedule);
    {
        Unprivileged nobody(dir.path().string());
        ASSERT_TRUE(squatter.bindToName());
        // The kernel records a listening socket's owner for its peers at the time of listen, so
        // this call has to run as the other user too.
        ASSERT_TRUE(squatter.listen());
    }
    EXPECT_EQ(SingleInstance(schedule).outcome(), Outcome::HeldByAnotherUser);
    // An empty text means that the claim connected, saw whose socket it was and closed without
    // asking; no connection at all would read "(nobody connected)".
    EXPECT_EQ(squatter.firstConnectionSent(), "");
}

TEST_F(SingleInstanceTest, AnotherUsersRequestIsNotObeyed) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    SingleInstance holder(schedule);
    ASSERT_EQ(holder.outcome(), Outcome::Holder);
    RawSocket stranger(schedule);
    {
        Unprivileged nobody(dir.path().string());
        ASSERT_TRUE(stranger.connectToName());
        ASSERT_TRUE(stranger.send(SingleInstance::ShowRequest));
    }
    // The request has arrived, and its byte is the right one, so the count of 0 below comes from
    // the sender's user alone.
    ASSERT_TRUE(readable(holder.socket()));
    EXPECT_EQ(holder.takeShowRequests(), 0);
}

// Programs of different versions must agree on the name.
TEST(SingleInstanceName, IsTheUserAndTheFnv1aHashOfTheResolvedPath) {
    // The expected hash is that of the path as written, which holds only while no such folder, or
    // link in its place, exists to resolve.
    ASSERT_FALSE(fs::exists("/nonexistent-velmora"));
    const std::string expected = "velmora-" + std::to_string(geteuid()) + "-95f98b2b5e6a1f63";
    EXPECT_EQ(SingleInstance::nameFor("/nonexistent-velmora/bs.dat"), expected);
    // The folder x does not exist either, so ".." has to be folded away in the text of the path.
    EXPECT_EQ(SingleInstance::nameFor("/nonexistent-velmora/x/../bs.dat"), expected);
}

} // namespace
