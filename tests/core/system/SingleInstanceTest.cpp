/*
 * Checks that one process at a time holds a schedule, and that a later start hands over to it by
 * asking it to show its window. A claim takes locks, and the holder listens on a socket in a
 * private folder; a start that finds the schedule held connects there, sends a request and waits
 * for the answer up to its patience. The tests play the holder in three ways: on a thread, in a
 * forked process that can be stopped or killed, and by hand with a bare lock and socket. Others
 * cover the choice of folder and the interference of another user.
 */
#include "core/system/SingleInstance.h"
#include "core/system/ShowRequestServer.h"
#include "tests/support/EnvironmentOf.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Outcome = SingleInstance::Outcome;

// A limit for failures, longer than the 2 s patience of most claims and shorter than the 60 s of
// some, so that a claim which waits out a long patience is noticed.
constexpr auto failureBound = 30s;

// The permission bits with set-id and sticky bits, without the file type. A path that cannot be
// read gives 0, which fails a comparison with 0700.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool readable(int fd, std::chrono::milliseconds within = failureBound) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, static_cast<int>(within.count())) == 1;
}

// A holder as the program runs it: its requests served by the program's
// server, here on a thread of its own instead of the event loop.
class ServedHolder {
public:
    ServedHolder(const std::string& schedule, const EnvironmentLookup& env)
        : instance_(schedule, env) {
        // With another outcome there is no socket to serve: no thread starts and the count stays
        // at 0.
        if (instance_.outcome() == Outcome::Holder) {
            server_.emplace(instance_.socket());
            thread_ = std::jthread([this](const std::stop_token& stop) {
                while (!stop.stop_requested()) {
                    // The wait is short because the stop request does not interrupt poll;
                    // destroying the holder takes up to about 20 ms for this reason.
                    readable(server_->descriptor(), 20ms);
                    shows_ += server_->serve();
                }
            });
        }
    }

    Outcome outcome() const { return instance_.outcome(); }
    // Whether `count` requests for the window have come, within the bound.
    bool shows(int count) const {
        // The count only grows, so the second comparison catches a request too many that arrives
        // right after the wait has succeeded.
        return waitFor([&] { return shows_ == count; }, failureBound) && shows_ == count;
    }

private:
    SingleInstance instance_;
    std::optional<ShowRequestServer> server_;
    std::atomic<int> shows_ = 0;
    // Declared last and so destroyed first: the jthread asks its loop to stop and joins it while
    // the count, the server and the instance that the loop uses still exist.
    std::jthread thread_;
};

// A holder in a process of its own, serving as the program does, until it
// is killed.
class HolderProcess {
public:
    // The child claims the schedule and reports 'y' or 'n' through a pipe. The parent waits for
    // that byte, so once the constructor returns, the claim is decided and holds() and pid() can
    // be relied on.
    HolderProcess(const std::string& schedule, const EnvironmentLookup& env) {
        int ready[2];
        if (pipe(ready) != 0) {
            throw std::system_error(errno, std::generic_category(), "pipe");
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            try {
                SingleInstance holder(schedule, env);
                const char held = holder.outcome() == Outcome::Holder ? 'y' : 'n';
                [[maybe_unused]] const ssize_t n = write(ready[1], &held, 1);
                ShowRequestServer server(holder.socket());
                for (;;) {
                    readable(server.descriptor(), 100ms);
                    server.serve();
                }
            } catch (...) {
            }
            // Leaves without running the exit handlers or flushing the stdio buffers copied from
            // the test program, and without returning into the test's code in the child.
            _exit(125);
        }
        // The parent's copy of the write end has to go before the read. Otherwise a child that
        // ends without writing would leave the parent waiting for ever instead of reading the end
        // of the pipe, which counts as not held.
        close(ready[1]);
        char held = 0;
        held_ = read(ready[0], &held, 1) == 1 && held == 'y';
        close(ready[0]);
    }
    ~HolderProcess() { end(); }
    // Two copies would both kill and wait for the same process.
    HolderProcess(const HolderProcess&) = delete;
    HolderProcess& operator=(const HolderProcess&) = delete;

    bool holds() const { return held_; }
    pid_t pid() const { return pid_; }
    void signal(int sig) const { kill(pid_, sig); }
    // Kills it and waits until it is gone.
    void end() {
        if (pid_ > 0) {
            // SIGKILL ends a stopped process too, and waitpid returns only when it is gone and its
            // locks are released.
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            // Makes a second call, such as the destructor's after an explicit end(), do nothing;
            // the check above also keeps -1 from reaching kill, where it would mean every process
            // that may be signalled.
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

// Sockets and locks of a process that is not the program, at the paths the
// program uses.
int listeningAt(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    // bind fails when the path exists, even if nobody listens there any more, so a test must
    // unlink a socket left behind before it calls this.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int lockedAt(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    // flock belongs to the open file and not to the process, so a lock taken here also stands
    // against a SingleInstance in the same process that opens the file for itself.
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// What the first connection waiting on the listening socket `fd` sent
// before it closed; "(nobody connected)" when none came within `within`.
std::string firstConnectionSent(int fd, std::chrono::milliseconds within = failureBound) {
    if (!readable(fd, within)) {
        return "(nobody connected)";
    }
    const int connection = accept(fd, nullptr, nullptr);
    std::string got;
    char c = 0;
    // Reads until the other side closes, so the claim that connected must be over, or this would
    // wait for it.
    while (read(connection, &c, 1) == 1) {
        got += c;
    }
    close(connection);
    return got;
}

class SingleInstanceTest : public testing::Test {
protected:
    // Only the runtime folder is made. `home` does not exist at first, which lets the fallback
    // test see how the program creates it.
    SingleInstanceTest() { mkdir(runtime.c_str(), 0700); }

    TempDir dir;
    // Built from `dir`, and `env` from the two folders below, so the order of these members
    // matters.
    std::string schedule = dir.file("bs.dat");
    std::string runtime = dir.file("runtime");
    std::string home = dir.file("home");
    EnvironmentLookup env = environmentOf({{"XDG_RUNTIME_DIR", runtime}, {"HOME", home}});

    std::string guardFolder() const { return SingleInstance::folderFor(env); }
    std::string lockFile() const {
        return guardFolder() + SingleInstance::nameFor(schedule) + ".lock";
    }
    std::string socketFile() const {
        return guardFolder() + SingleInstance::nameFor(schedule) + ".socket";
    }
    // The instance is a temporary, gone before this returns: a claim that comes out as Holder has
    // already let go of the schedule again.
    Outcome claim(std::chrono::milliseconds patience = 2s) const {
        return SingleInstance(schedule, env, patience).outcome();
    }
};

TEST_F(SingleInstanceTest, TheFirstClaimHoldsAndASecondIsAnsweredAndShown) {
    ServedHolder holder(schedule, env);
    ASSERT_EQ(holder.outcome(), Outcome::Holder);
    EXPECT_EQ(guardFolder(), runtime + "/velmora/");
    EXPECT_EQ(modeOf(guardFolder()), 0700u);
    EXPECT_TRUE(fs::is_regular_file(lockFile()));
    EXPECT_TRUE(fs::is_socket(socketFile()));

    SingleInstance second(schedule, env);
    EXPECT_EQ(second.outcome(), Outcome::Shown);
    EXPECT_EQ(second.socket(), -1);
    EXPECT_TRUE(holder.shows(1));

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(claim(), Outcome::Shown);
    }
    // One request from `second` and three from the loop.
    EXPECT_TRUE(holder.shows(4));
}

TEST_F(SingleInstanceTest, TheSameFileThroughLinksIsTheSameSchedule) {
    fs::create_directory(dir.file("real"));
    const std::string real = dir.file("real/bs.dat");
    std::ofstream(real).put('\0');
    fs::create_directory_symlink(dir.file("real"), dir.file("linked"));
    fs::create_directory(dir.file("other"));
    fs::create_symlink(real, dir.file("other/bs.dat"));
    // The folder stays empty: in the last case below the schedule does not exist yet, and the two
    // names must meet through the resolved folder alone.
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
        // Lives for one turn of the loop, so the next case finds the schedule free although three
        // of them hold the same file.
        ServedHolder holder(c.held, env);
        ASSERT_EQ(holder.outcome(), Outcome::Holder) << c.held;
        EXPECT_EQ(SingleInstance(c.claimed, env).outcome(), Outcome::Shown) << c.claimed;
        EXPECT_TRUE(holder.shows(1)) << c.claimed;
    }
}

TEST_F(SingleInstanceTest, SchedulesInDifferentFoldersAreHeldSideBySide) {
    fs::create_directory(dir.file("a"));
    fs::create_directory(dir.file("b"));
    std::ofstream(dir.file("b/elsewhere.dat")).put('\0');
    // The schedule in b is a link to a file of another name. It must neither clash with the file
    // of the same name in a nor fail to be held.
    fs::create_symlink(dir.file("b/elsewhere.dat"), dir.file("b/bs.dat"));

    SingleInstance a(dir.file("a/bs.dat"), env);
    SingleInstance b(dir.file("b/bs.dat"), env);
    EXPECT_EQ(a.outcome(), Outcome::Holder);
    EXPECT_EQ(b.outcome(), Outcome::Holder);
    EXPECT_NE(SingleInstance::nameFor(dir.file("a/bs.dat")),
              SingleInstance::nameFor(dir.file("b/bs.dat")));
}

TEST_F(SingleInstanceTest, TheScheduleIsFreeOnceTheHolderCloses) {
    auto holder = std::make_unique<SingleInstance>(schedule, env);
    ASSERT_EQ(holder->outcome(), Outcome::Holder);
    holder.reset();
    EXPECT_EQ(claim(), Outcome::Holder);
}

TEST_F(SingleInstanceTest, AKilledHolderLeavesNothingThatStopsTheNextStart) {
    HolderProcess killed(schedule, env);
    ASSERT_TRUE(killed.holds());
    EXPECT_EQ(claim(), Outcome::Shown);
    killed.end();
    // SIGKILL runs no destructor, so the socket and the lock file stay on disk, while the kernel
    // drops the lock itself. The next start has to take the lock and put a new socket in the place
    // of the old one.
    ASSERT_TRUE(fs::is_socket(socketFile())) << "no socket left behind to test with";
    ASSERT_TRUE(fs::exists(lockFile()));

    ServedHolder next(schedule, env);
    EXPECT_EQ(next.outcome(), Outcome::Holder);
    EXPECT_EQ(claim(), Outcome::Shown);
    EXPECT_TRUE(next.shows(1));
}

TEST_F(SingleInstanceTest, AProgramStartedByTheHolderDoesNotKeepTheScheduleHeld) {
    auto holder = std::make_unique<SingleInstance>(schedule, env);
    ASSERT_EQ(holder->outcome(), Outcome::Holder);
    pid_t sleeper = 0;
    char sleep[] = "sleep";
    char seconds[] = "30";
    char* argv[] = {sleep, seconds, nullptr};
    // A started program inherits each descriptor that is not marked close-on-exec. With a copy of
    // the lock's descriptor it would keep the flock alive after the holder has closed its own.
    ASSERT_EQ(posix_spawnp(&sleeper, "sleep", nullptr, nullptr, argv, environ), 0);

    holder.reset();
    // Claimed while the sleeper still runs; once it is killed, an inherited lock would be gone and
    // the test would prove nothing.
    const Outcome afterwards = claim();
    kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);
    EXPECT_EQ(afterwards, Outcome::Holder);
}

// A holder that has taken the lock and not yet listens, with the socket of
// a killed holder still in its place.
class StartingHolderTest : public SingleInstanceTest {
protected:
    StartingHolderTest() {
        mkdir(guardFolder().c_str(), 0700);
        // Closing the descriptor does not remove the socket's file, so a connection to it is
        // refused, just as after a killed holder.
        close(listeningAt(socketFile()));
        lock = lockedAt(lockFile());
    }
    ~StartingHolderTest() override { close(lock); }

    int lock;
};

TEST_F(StartingHolderTest, AClaimWaitsUntilTheHolderListensAndAnswers) {
    ASSERT_GE(lock, 0);
    // On a thread of its own, since this test plays the holder meanwhile. After 300 ms the claim
    // must still be waiting: the lock is held and nobody listens.
    auto claimed = std::async(std::launch::async, [&] { return claim(60s); });
    EXPECT_EQ(claimed.wait_for(300ms), std::future_status::timeout);

    // The old file has to go before a socket can be bound at the same path. The waiting claim must
    // find the new one by itself.
    unlink(socketFile().c_str());
    const int listener = listeningAt(socketFile());
    ASSERT_GE(listener, 0);
    ASSERT_TRUE(readable(listener));
    const int connection = accept(listener, nullptr, nullptr);
    char request = 0;
    EXPECT_EQ(read(connection, &request, 1), 1);
    EXPECT_EQ(request, SingleInstance::ShowRequest);
    // Being connected and having sent the request is not enough; the claim counts as shown only
    // after the answer's byte.
    EXPECT_EQ(claimed.wait_for(300ms), std::future_status::timeout) << "shown without an answer";
    EXPECT_EQ(write(connection, &SingleInstance::ShowAnswer, 1), 1);
    EXPECT_EQ(claimed.get(), Outcome::Shown);
    close(connection);
    close(listener);
}

TEST_F(StartingHolderTest, AClaimTakesTheScheduleWhenTheHolderGoes) {
    ASSERT_GE(lock, 0);
    // The instance is returned whole rather than just its outcome, so that it still holds the
    // schedule when its socket is checked.
    auto claimed = std::async(std::launch::async,
                              [&] { return std::make_unique<SingleInstance>(schedule, env, 60s); });
    EXPECT_EQ(claimed.wait_for(300ms), std::future_status::timeout);
    close(lock);
    // The fixture's destructor closes `lock` again; by then the old number could belong to a
    // descriptor of the new holder.
    lock = -1;
    const auto instance = claimed.get();
    EXPECT_EQ(instance->outcome(), Outcome::Holder);
    EXPECT_GE(instance->socket(), 0);
}

// A holder that does not answer: the claim gives up at its bound, and not
// before.
void expectNoAnswerAtTheBound(const std::function<Outcome(std::chrono::milliseconds)>& claim) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(claim(2s), Outcome::NoAnswer);
    const auto took = std::chrono::steady_clock::now() - start;
    // Both ends count: giving up early would miss a slow holder, and the upper limit shows that
    // the claim does not hang.
    EXPECT_GE(took, 2s);
    EXPECT_LT(took, failureBound);
}

// A holder that is never reached: the claim gives up at its bound, and not
// before, and names the holder.
TEST_F(StartingHolderTest, AHolderThatNeverListensIsGivenUpOn) {
    ASSERT_GE(lock, 0);
    const auto start = std::chrono::steady_clock::now();
    const SingleInstance claimed(schedule, env, 2s);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(claimed.outcome(), Outcome::Unreachable);
    // The fixture took the lock in this process, so the holder named is the test itself.
    EXPECT_EQ(claimed.holder(), getpid());
    EXPECT_GE(took, 2s);
    EXPECT_LT(took, failureBound);
}

// A start at login asks nothing of a holder: it learns that the schedule is
// held, and by whom, without waiting and without a word to the holder.
TEST_F(StartingHolderTest, AQuietClaimAsksTheHolderNothing) {
    ASSERT_GE(lock, 0);
    unlink(socketFile().c_str());
    const int listener = listeningAt(socketFile());
    ASSERT_GE(listener, 0);
    const auto start = std::chrono::steady_clock::now();
    // The patience of 60 s is twice the bound checked next, so a quiet claim that waited for the
    // holder would fail there.
    const SingleInstance quiet(schedule, env, 60s, SingleInstance::Ask::Nothing);
    EXPECT_LT(std::chrono::steady_clock::now() - start, failureBound);
    EXPECT_EQ(quiet.outcome(), Outcome::Elsewhere);
    EXPECT_EQ(quiet.holder(), getpid());
    EXPECT_EQ(quiet.socket(), -1);
    // The claim is over, so a connection from it would be in the queue already and no waiting is
    // needed.
    EXPECT_EQ(firstConnectionSent(listener, 0ms), "(nobody connected)");
    close(listener);
}

TEST_F(StartingHolderTest, AHolderThatListensAndNeverAnswersIsGivenUpOn) {
    ASSERT_GE(lock, 0);
    unlink(socketFile().c_str());
    const int listener = listeningAt(socketFile());
    ASSERT_GE(listener, 0);
    expectNoAnswerAtTheBound([&](auto patience) { return claim(patience); });
    // The kernel completes the connection and keeps the request without an accept. That is why the
    // outcome is NoAnswer here, and Unreachable where nobody listens.
    EXPECT_EQ(firstConnectionSent(listener, 0ms), std::string(1, SingleInstance::ShowRequest));
    close(listener);
}

TEST_F(SingleInstanceTest, AStoppedHolderIsGivenUpOnAndAnswersOnceItGoesOn) {
    HolderProcess holder(schedule, env);
    ASSERT_TRUE(holder.holds());
    // A stopped process keeps its lock and its listening socket, so connections still succeed, but
    // nothing is read or answered until SIGCONT.
    holder.signal(SIGSTOP);
    expectNoAnswerAtTheBound([&](auto patience) { return claim(patience); });
    holder.signal(SIGCONT);
    // The request that was given up on may still be in the queue; the holder has to get past it
    // and answer the new one.
    EXPECT_EQ(claim(failureBound), Outcome::Shown);
}

TEST_F(SingleInstanceTest, TheFolderIsTheUsersRuntimeFolderWhenNobodyElseMayEnterIt) {
    std::ofstream(dir.file("a-file")).put('\0');
    mkdir(dir.file("open").c_str(), 0755);
    // The umask can take bits away from the mode given to mkdir; chmod sets 0755 exactly, so the
    // folder is surely open to others.
    chmod(dir.file("open").c_str(), 0755);
    const std::string state = home + "/.local/state/velmora/";
    const struct {
        const char* what;
        std::map<std::string, std::string> vars;
        std::string folder;
    } cases[] = {
        {"a private runtime folder",
         {{"XDG_RUNTIME_DIR", runtime}, {"HOME", home}},
         runtime + "/velmora/"},
        {"one with its slash",
         {{"XDG_RUNTIME_DIR", runtime + "/"}, {"HOME", home}},
         runtime + "/velmora/"},
        {"none", {{"HOME", home}}, state},
        {"an empty one", {{"XDG_RUNTIME_DIR", ""}, {"HOME", home}}, state},
        {"a relative one", {{"XDG_RUNTIME_DIR", "runtime"}, {"HOME", home}}, state},
        {"a missing one", {{"XDG_RUNTIME_DIR", dir.file("missing")}, {"HOME", home}}, state},
        {"a file", {{"XDG_RUNTIME_DIR", dir.file("a-file")}, {"HOME", home}}, state},
        {"one open to others", {{"XDG_RUNTIME_DIR", dir.file("open")}, {"HOME", home}}, state},
        {"the state folder set",
         {{"XDG_RUNTIME_DIR", dir.file("open")}, {"XDG_STATE_HOME", dir.file("state")}},
         dir.file("state") + "/velmora/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SingleInstance::folderFor(environmentOf(c.vars)), c.folder) << c.what;
    }
}

TEST_F(SingleInstanceTest, TheFallbackFolderIsMadeClosedToOthersAndServesAsWell) {
    const EnvironmentLookup fallback = environmentOf({{"HOME", home}});
    ServedHolder holder(schedule, fallback);
    ASSERT_EQ(holder.outcome(), Outcome::Holder);
    // The empty string stands for `home` itself, so each folder made on the way down is checked,
    // not just the last.
    for (const char* made : {"", "/.local", "/.local/state", "/.local/state/velmora"}) {
        EXPECT_EQ(modeOf(home + made), 0700u) << made;
    }
    EXPECT_TRUE(fs::is_socket(home + "/.local/state/velmora/" + SingleInstance::nameFor(schedule) +
                              ".socket"));
    EXPECT_EQ(SingleInstance(schedule, fallback).outcome(), Outcome::Shown);
    EXPECT_TRUE(holder.shows(1));
}

// The program then runs without a socket, and says why; it holds the
// schedule's lock all the same.
TEST_F(SingleInstanceTest, AFolderThatIsNotTheUsersAloneIsNeverUsed) {
    // The file must exist so that its own lock can be taken: the guard folder is refused, and a
    // second start has nothing else to meet the holder on.
    std::ofstream(schedule).put('\0');
    mkdir(guardFolder().c_str(), 0700);
    chmod(guardFolder().c_str(), 0770);
    {
        const SingleInstance open(schedule, env);
        EXPECT_EQ(open.outcome(), Outcome::Holder) << "a folder open to the group";
        EXPECT_EQ(open.socket(), -1);
        EXPECT_NE(open.handoverProblem().find(guardFolder()), std::string::npos)
            << open.handoverProblem();
        EXPECT_TRUE(fs::is_empty(guardFolder()));
        // The lock on the schedule file shows that it is held, but without a socket there is no
        // way to ask the holder.
        EXPECT_EQ(claim(200ms), Outcome::Unreachable);
    }
    fs::remove(guardFolder());

    mkdir(dir.file("elsewhere").c_str(), 0700);
    // The folder behind the link is private and the user's own, so the link alone is the reason to
    // refuse it. The folder of the first half was removed to free the name.
    fs::create_directory_symlink(dir.file("elsewhere"), runtime + "/velmora");
    const SingleInstance linked(schedule, env);
    EXPECT_EQ(linked.outcome(), Outcome::Holder) << "a link to a private folder";
    EXPECT_EQ(linked.socket(), -1);
    EXPECT_FALSE(linked.handoverProblem().empty());
    EXPECT_TRUE(fs::is_empty(dir.file("elsewhere")));
}

// Starts from environments that name other runtime and state folders meet
// on the schedule file itself: the second learns which process holds it.
// So do starts on a schedule not made yet, through the lock in the state
// folder.
TEST_F(SingleInstanceTest, AStartFromAnotherEnvironmentLearnsWhichProcessHoldsTheSchedule) {
    // Without XDG_RUNTIME_DIR this environment leads to the state folder under the same home, so
    // it looks for the socket in another place than `env` does.
    const EnvironmentLookup loginShell = environmentOf({{"HOME", home}});
    const EnvironmentLookup otherHome = environmentOf({{"HOME", dir.file("other-home")}});
    const struct {
        const char* what;
        bool made;
        EnvironmentLookup holderEnv;
        EnvironmentLookup startEnv;
    } cases[] = {
        {"a login shell after the session", true, env, loginShell},
        {"the session after a login shell", true, loginShell, env},
        {"another home", true, env, otherHome},
        {"a schedule not made yet", false, env, loginShell},
    };
    for (const auto& c : cases) {
        // Each case starts without the file. Where it is not made again, the two environments must
        // share a home, since then they meet only on the lock in the state folder.
        fs::remove(schedule);
        if (c.made) {
            std::ofstream(schedule).put('\0');
        }
        HolderProcess holder(schedule, c.holderEnv);
        ASSERT_TRUE(holder.holds()) << c.what;
        // A short patience is enough: the socket lies in a folder this environment does not lead
        // to, so waiting longer would not reach it.
        const SingleInstance second(schedule, c.startEnv, 200ms);
        EXPECT_EQ(second.outcome(), Outcome::Unreachable) << c.what;
        EXPECT_EQ(second.holder(), holder.pid()) << c.what;
        EXPECT_EQ(second.socket(), -1) << c.what;
        // From the holder's own environment the socket is found, so the same process that was
        // unreachable above answers.
        EXPECT_EQ(SingleInstance(schedule, c.holderEnv).outcome(), Outcome::Shown) << c.what;
    }
}

// A socket's address holds 107 bytes of path; a folder deeper than that is
// reached through its open descriptor.
TEST_F(SingleInstanceTest, AFolderTooLongForASocketAddressServesAsWell) {
    const std::string deep = dir.file(std::string(100, 'd'));
    mkdir(deep.c_str(), 0700);
    const struct {
        const char* what;
        EnvironmentLookup env;
        std::string folder;
    } cases[] = {
        {"a deep runtime folder", environmentOf({{"XDG_RUNTIME_DIR", deep}, {"HOME", home}}),
         deep + "/velmora/"},
        {"a deep home", environmentOf({{"HOME", deep + "/home"}}),
         deep + "/home/.local/state/velmora/"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(SingleInstance::folderFor(c.env), c.folder) << c.what;
        // Makes sure that the case tests what it should. The folder's 100 letters, "/velmora/"
        // with 9, a name of 16 and ".socket" with 7 make 132 characters even without the temporary
        // folder in front, more than the 108 bytes of sun_path.
        ASSERT_GT((c.folder + SingleInstance::nameFor(schedule) + ".socket").size(),
                  sizeof(sockaddr_un::sun_path));
        ServedHolder holder(schedule, c.env);
        ASSERT_EQ(holder.outcome(), Outcome::Holder) << c.what;
        EXPECT_TRUE(fs::is_socket(c.folder + SingleInstance::nameFor(schedule) + ".socket"))
            << c.what;
        EXPECT_EQ(SingleInstance(schedule, c.env).outcome(), Outcome::Shown) << c.what;
        EXPECT_TRUE(holder.shows(1)) << c.what;
    }
}

// Another local user, who may predict every name the program uses, tries
// to get in first.
class SquatterTest : public SingleInstanceTest {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            // Skipping here leaves out the test's body, but the destructor still runs; the
            // descriptors are then -1, and closing that does nothing.
            GTEST_SKIP() << "needs root to act as another user";
        }
    }
    ~SquatterTest() override {
        close(squatterLock);
        close(squatter);
    }

    // As the user nobody: makes `folder` open to all, takes the lock and
    // listens on the socket that the program would use there for the schedule.
    void squat(const std::string& folder) {
        // Holds until the end of the function, so the folders, the lock file and the socket belong
        // to nobody. The two descriptors stay open afterwards and keep the lock and the listener
        // in place.
        Unprivileged nobody(dir.path().string());
        fs::create_directories(folder);
        chmod(folder.c_str(), 0777);
        squatterLock = lockedAt(folder + SingleInstance::nameFor(schedule) + ".lock");
        squatter = listeningAt(folder + SingleInstance::nameFor(schedule) + ".socket");
    }

    int squatterLock = -1;
    int squatter = -1;
};

TEST_F(SquatterTest, AnotherUserOnTheOldAbstractNameNeitherBlocksNorTakesTheHandover) {
    squatter = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const std::string name =
        "velmora-" + std::to_string(geteuid()) + "-" + SingleInstance::nameFor(schedule);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A zero first byte marks an abstract name, which has no file, so the text starts at the
    // second byte. The length given to bind must end with the text, as later zero bytes would be
    // part of the name: for user 0 that is 2 + 1 + 26 = 29.
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    {
        Unprivileged nobody(dir.path().string());
        ASSERT_EQ(bind(squatter, reinterpret_cast<const sockaddr*>(&addr),
                       static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())),
                  0);
        ASSERT_EQ(listen(squatter, 8), 0);
    }
    ServedHolder holder(schedule, env);
    EXPECT_EQ(holder.outcome(), Outcome::Holder);
    EXPECT_EQ(claim(), Outcome::Shown);
    EXPECT_TRUE(holder.shows(1));
    EXPECT_EQ(firstConnectionSent(squatter, 0ms), "(nobody connected)");
}

TEST_F(SquatterTest, ARuntimeFolderOfAnotherUserIsPassedOver) {
    const std::string theirs = dir.file("their-runtime");
    squat(theirs + "/velmora/");
    ASSERT_GE(squatter, 0);
    // Done as root after squat: the mode now looks as private as the user's own folder would, so
    // the owner is the one thing left to tell them apart.
    chmod(theirs.c_str(), 0700);
    const EnvironmentLookup inherited =
        environmentOf({{"XDG_RUNTIME_DIR", theirs}, {"HOME", home}});

    ServedHolder holder(schedule, inherited);
    EXPECT_EQ(holder.outcome(), Outcome::Holder);
    EXPECT_EQ(SingleInstance::folderFor(inherited), home + "/.local/state/velmora/");
    EXPECT_EQ(SingleInstance(schedule, inherited).outcome(), Outcome::Shown);
    EXPECT_TRUE(holder.shows(1));
    EXPECT_EQ(firstConnectionSent(squatter, 0ms), "(nobody connected)");
}

TEST_F(SquatterTest, AFolderOfAnotherUserWhereTheGuardGoesIsNeverUsed) {
    const EnvironmentLookup fallback = environmentOf({{"HOME", home}});
    // The whole path from `home` down is made by the other user, so the fallback has no folder of
    // the user's own to turn to.
    squat(SingleInstance::folderFor(fallback));
    ASSERT_GE(squatter, 0);
    ASSERT_GE(squatterLock, 0);
    const SingleInstance instance(schedule, fallback);
    EXPECT_EQ(instance.outcome(), Outcome::Holder);
    EXPECT_EQ(instance.socket(), -1);
    EXPECT_FALSE(instance.handoverProblem().empty());
    // The schedule file does not exist and the folder is refused, so there is nothing to lock. The
    // program still starts as Holder, just without a guard.
    EXPECT_FALSE(instance.lock().holdsAny());
    EXPECT_EQ(firstConnectionSent(squatter, 0ms), "(nobody connected)");
}

// Another user who may read the schedule file may lock it too: the start
// passes over that lock instead of taking it for a program of its own
// user's, and says so.
TEST_F(SquatterTest, AnotherUsersLockOnTheScheduleFileIsPassedOver) {
    std::ofstream(schedule).put('\0');
    // Read permission is enough for the other user, because flock needs an open descriptor and not
    // the right to write.
    chmod(schedule.c_str(), 0644);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // A separate process, since the lock must have an owner with a process id of its own to
    // compare with stranger() at the end.
    const pid_t stranger = fork();
    if (stranger == 0) {
        close(ready[0]);
        // The group is changed first: once the user id is no longer root's, setgid would be
        // refused.
        const int fd = setgid(Unprivileged::nobody) == 0 && setuid(Unprivileged::nobody) == 0
                           ? open(schedule.c_str(), O_RDONLY)
                           : -1;
        const char held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        [[maybe_unused]] const ssize_t n = write(ready[1], &held, 1);
        // Keeps the descriptor open, and with it the lock, until the test kills the process.
        pause();
        _exit(0);
    }
    close(ready[1]);
    char held = 0;
    // Waits until the other process has tried the lock, so the claims below cannot come before it.
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    close(ready[0]);
    ASSERT_EQ(held, 'y');
    {
        ServedHolder holder(schedule, env);
        EXPECT_EQ(holder.outcome(), Outcome::Holder);
        EXPECT_EQ(SingleInstance(schedule, env).outcome(), Outcome::Shown);
        EXPECT_TRUE(holder.shows(1));
    }
    const SingleInstance alone(schedule, env);
    EXPECT_EQ(alone.lock().stranger(), stranger);
    kill(stranger, SIGKILL);
    waitpid(stranger, nullptr, 0);
}

// Programs of different versions must agree on the name.
TEST(SingleInstanceName, IsTheFnv1aHashOfTheResolvedPath) {
    // Nothing may exist at this path, or a link in it could change the resolved path and with it
    // the hash.
    ASSERT_FALSE(fs::exists("/nonexistent-velmora"));
    EXPECT_EQ(SingleInstance::nameFor("/nonexistent-velmora/bs.dat"), "95f98b2b5e6a1f63");
    // "x/.." is taken out although x does not exist, so both spellings give the same 16 hex
    // digits.
    EXPECT_EQ(SingleInstance::nameFor("/nonexistent-velmora/x/../bs.dat"), "95f98b2b5e6a1f63");
}

} // namespace
