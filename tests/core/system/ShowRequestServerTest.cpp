/*
 * Runs the server for show requests against real Unix sockets in a temporary folder. The fixture
 * binds and listens, the tests connect as later starts of the program would, and serveUntil turns
 * the server on the test's own thread until a condition holds, adding up the requests it reports.
 * Time is passed in to serve, so the bounds for idle connections and for resting are checked
 * without waiting for them. Tests that use up descriptors run in a child process, where the
 * lowered limit does no harm to the rest.
 */
#include "core/system/ShowRequestServer.h"
#include "core/system/SingleInstance.h"
#include "tests/support/RunInChild.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Time = ShowRequestServer::Time;

// Thirty seconds, reached only when something fails: the waits end as soon as their condition
// holds.
constexpr int failureBoundMs = 30000;

// A connection closed by the other end counts as readable too, so waiting on a client ends with an
// answer as well as with a drop. With 0 ms it only asks how things stand.
bool readable(int fd, int ms = failureBoundMs) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) == 1;
}

// The program's side: a listening socket as the holder has it, and its server.
class ShowRequestServerTest : public testing::Test {
protected:
    ShowRequestServerTest() {
        sockaddr_un addr = address();
        bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        listen(listener, SOMAXCONN);
        // Open to the other user of the tests below.
        chmod(path.c_str(), 0777);
    }
    ~ShowRequestServerTest() override {
        for (const int fd : clients) {
            close(fd);
        }
        close(listener);
    }

    sockaddr_un address() const {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        return addr;
    }

    // A later start's connection; it sends `sent`.
    int connectAndSend(const std::string& sent) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un addr = address();
        EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        if (!sent.empty()) {
            EXPECT_EQ(send(fd, sent.data(), sent.size(), MSG_NOSIGNAL),
                      static_cast<ssize_t>(sent.size()));
        }
        clients.push_back(fd);
        return fd;
    }

    // Serves until `done` holds; the requests for the window meanwhile.
    template <class Done> int serveUntil(Done done, Time now = std::chrono::steady_clock::now()) {
        int shows = 0;
        // At most 30000 / 10 = 3000 turns of up to 10 ms each, so a condition that never comes
        // true ends the loop after about half a minute, and the checks that follow fail.
        for (int turns = 0; !done() && turns < failureBoundMs / 10; ++turns) {
            readable(server.descriptor(), 10);
            // Each turn gets the same `now`, however long the loop really takes, so deadlines set
            // here can be compared exactly with the caller's time.
            shows += server.serve(now);
        }
        return shows;
    }

    // What the server answered on `client`, followed by "(open)" unless it
    // closed the connection: "" when it closed it without a word. The server
    // runs on this thread: whatever it did has reached the client.
    static std::string answerOn(int client) {
        std::string got;
        char c = 0;
        ssize_t n = 0;
        while ((n = recv(client, &c, 1, MSG_DONTWAIT)) == 1) {
            got += c;
        }
        // Zero is an orderly close. A reset also means closed: Linux reports it when a Unix socket
        // is closed with bytes still unread in it. Any other error, such as nothing to read yet,
        // leaves the connection open.
        return n == 0 || (n < 0 && errno == ECONNRESET) ? got : got + "(open)";
    }
    // True only for a close without an answer; a connection that was answered and then closed
    // gives false.
    static bool closedByServer(int client) { return answerOn(client).empty(); }

    TempDir dir;
    std::string path = dir.file("socket");
    // Declared after `path` and before `server`, whose initialiser takes the descriptor. The
    // constructor's body binds it and listens only after the server has been made.
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ShowRequestServer server{listener};
    std::vector<int> clients;
};

TEST_F(ShowRequestServerTest, ARequestIsAnsweredAtOnceAndCounted) {
    EXPECT_FALSE(readable(server.descriptor(), 0)) << "readable with nothing waiting";
    EXPECT_EQ(server.serve(), 0);
    const int client = connectAndSend(std::string(1, SingleInstance::ShowRequest));
    EXPECT_EQ(serveUntil([&] { return readable(client, 0); }), 1);
    EXPECT_EQ(answerOn(client), std::string(1, SingleInstance::ShowAnswer));
    EXPECT_EQ(server.connections(), 0u);
    EXPECT_FALSE(server.nextDeadline());
}

TEST_F(ShowRequestServerTest, OnlyAShowRequestCounts) {
    const int other = connectAndSend("x");
    const int late = connectAndSend("");
    // A start that went without an answer, and one that never asked.
    close(connectAndSend(std::string(1, SingleInstance::ShowRequest)));
    close(connectAndSend(""));
    // The last two clients are closed already. Taking them off the list keeps the destructor from
    // closing their numbers again, when these may belong to other descriptors.
    clients.resize(2);
    // Zero requests: the byte "x" does not count, and neither does the real request whose sender
    // has gone. Only `late` is left connected.
    EXPECT_EQ(serveUntil([&] { return readable(other, 0) && server.connections() == 1; }), 0);
    EXPECT_EQ(answerOn(other), "") << "another byte was answered";
    EXPECT_EQ(answerOn(late), "(open)") << "a silent connection was dropped at once";
    EXPECT_EQ(server.connections(), 1u);

    ASSERT_EQ(send(late, &SingleInstance::ShowRequest, 1, MSG_NOSIGNAL), 1);
    EXPECT_EQ(serveUntil([&] { return readable(late, 0); }), 1) << "a late request was not taken";
    EXPECT_EQ(answerOn(late), std::string(1, SingleInstance::ShowAnswer));
}

TEST_F(ShowRequestServerTest, ASilentConnectionIsDroppedAfterTheBound) {
    const Time start = std::chrono::steady_clock::now();
    const int silent = connectAndSend("");
    serveUntil([&] { return server.connections() == 1; }, start);
    ASSERT_EQ(server.connections(), 1u);
    // The bound runs from the time given to serve, not from the clock, so one millisecond before
    // it and the bound itself can be tried below without sleeping.
    EXPECT_EQ(server.nextDeadline(), start + ShowRequestServer::idleBound);

    server.serve(start + ShowRequestServer::idleBound - 1ms);
    EXPECT_EQ(server.connections(), 1u);
    EXPECT_EQ(answerOn(silent), "(open)") << "dropped before the bound";
    server.serve(start + ShowRequestServer::idleBound);
    EXPECT_EQ(server.connections(), 0u);
    EXPECT_TRUE(closedByServer(silent));
    EXPECT_FALSE(server.nextDeadline());
}

TEST_F(ShowRequestServerTest, TooManySilentConnectionsDropTheOldest) {
    const std::size_t count = ShowRequestServer::maxConnections + 10;
    for (std::size_t i = 0; i < count; ++i) {
        connectAndSend("");
    }
    // Ends once no connection waits to be accepted. With ten more than the maximum, numbers 0 to 9
    // must have made room, and the later ones must still be open.
    serveUntil([&] { return !readable(server.descriptor(), 0); });
    EXPECT_EQ(server.connections(), ShowRequestServer::maxConnections);
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(closedByServer(clients[i]), i < 10) << "connection " << i;
    }

    const int request = connectAndSend(std::string(1, SingleInstance::ShowRequest));
    EXPECT_EQ(serveUntil([&] { return readable(request, 0); }), 1);
    EXPECT_EQ(answerOn(request), std::string(1, SingleInstance::ShowAnswer));
}

TEST_F(ShowRequestServerTest, AnotherUsersRequestIsDroppedUnread) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    int stranger = -1;
    {
        Unprivileged nobody(dir.path().string());
        // Connected while acting as the other user: Linux records a Unix socket's peer credentials
        // at connect, so they stay the stranger's after the scope ends and the server runs as root
        // again.
        stranger = connectAndSend(std::string(1, SingleInstance::ShowRequest));
    }
    EXPECT_EQ(serveUntil([&] { return readable(stranger, 0); }), 0);
    EXPECT_EQ(answerOn(stranger), "");
    EXPECT_EQ(server.connections(), 0u);
}

// Descriptors are used up to the process's limit, so that the next accept
// fails for want of one; returns the ones taken, to give back later.
std::vector<int> useUpDescriptors() {
    // The limit is not put back, so this must be called in a child process. dup takes the lowest
    // free number, and the loop ends when none is left below 64.
    const rlimit few{64, 64};
    setrlimit(RLIMIT_NOFILE, &few);
    std::vector<int> taken;
    for (int fd; (fd = dup(STDERR_FILENO)) >= 0;) {
        taken.push_back(fd);
    }
    return taken;
}

// Out of descriptors, the listener cannot be served: the server must not
// leave it readable, or the event loop would call it again at once, over
// and over.
TEST_F(ShowRequestServerTest, WithoutDescriptorsTheListenerRestsInsteadOfSpinning) {
    const int code = runInChild([&] {
        // The client needs a descriptor of its own, so it has to connect before they are used up.
        // The request then waits in the listener's queue.
        const int request = connectAndSend(std::string(1, SingleInstance::ShowRequest));
        std::vector<int> taken = useUpDescriptors();
        const Time now = std::chrono::steady_clock::now();
        if (server.serve(now) != 0 || server.connections() != 0) {
            return 1;
        }
        if (readable(server.descriptor(), 0)) {
            return 2;
        }
        if (server.nextDeadline() != now + ShowRequestServer::restBound) {
            return 3;
        }
        // One free descriptor is enough for the accept that failed before; the time passed next is
        // the moment the rest ends.
        close(taken.back());
        server.serve(now + ShowRequestServer::restBound);
        serveUntil([&] { return readable(request, 0); });
        return answerOn(request) == std::string(1, SingleInstance::ShowAnswer) ? 0 : 4;
    });
    EXPECT_EQ(code, 0) << "1: accepted, 2: still readable, 3: no time to come back, 4: no answer";
}

TEST_F(ShowRequestServerTest, WithoutDescriptorsTheOldestSilentConnectionMakesRoom) {
    const int code = runInChild([&] {
        const int silent = connectAndSend("");
        serveUntil([&] { return server.connections() == 1; });
        const int request = connectAndSend(std::string(1, SingleInstance::ShowRequest));
        // Nothing is given back here, so the request can be accepted only if the server closes the
        // silent connection and uses its descriptor.
        useUpDescriptors();
        serveUntil([&] { return readable(request, 0); });
        if (!closedByServer(silent)) {
            return 1;
        }
        return answerOn(request) == std::string(1, SingleInstance::ShowAnswer) ? 0 : 2;
    });
    EXPECT_EQ(code, 0) << "1: the silent connection stayed, 2: no answer";
}

} // namespace
