#include "playerclient/ProcessMediaPlayer.h"
#include "tests/support/ChildExit.h"
#include "tests/support/PlayerAnswers.h"
#include "tests/support/RawSound.h"
#include "tests/support/SoundCapture.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/SpinUntil.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// A player process that crashes, is killed, hangs, exits early or talks
// nonsense leaves the program with a stopped sound or a failed Open, never a
// crash or a freeze: the event loop goes on all the while. No player
// process outlives the program.

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string lost = "无法播放声音文件：播放程序意外结束";

const fs::path& longTone() {
    static const fs::path path = sounds().tone("long.wav", 5.0);
    return path;
}

// A player program written as a shell script; it is started as the real one
// is, with the program's process id and no output description.
std::string fakePlayer(const std::string& name, const std::string& body) {
    const fs::path path = sounds().dir() / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
}

// Runs the event loop until `done` holds; false if it did not in a minute.
template <class Pred> bool eventually(Pred done) {
    spinUntil(done, 60'000);
    return done();
}

// Open's message, or "" if it opened; "(no answer)" if none came.
std::string openFailure(PlayerAnswers& answers) {
    return answers.open(ansi::fromUtf8(longTone().string())).value_or("(no answer)");
}

// Counts the turns of the event loop while it lives: a timer every 50 ms.
class LoopTurns {
public:
    LoopTurns() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { ++turns_; });
        timer_.start(50);
    }
    int turns() const { return turns_; }

private:
    QTimer timer_;
    int turns_ = 0;
};

class CrashTest : public ::testing::TestWithParam<int> {};

// The sound stops where it was: two readings are equal, and nothing more
// comes out.
TEST_P(CrashTest, AChildKilledWhilePlayingIsAStoppedSound) {
    const fs::path raw = sounds().dir() / ("crash-" + std::to_string(GetParam()) + ".raw");
    ProcessMediaPlayer player(VELMORA_PLAYER, captureSink(raw, true));
    PlayerAnswers answers(player);
    ASSERT_EQ(openFailure(answers), "");
    player.Play();
    ASSERT_TRUE(eventually([&] { return player.Position() > 300; }));
    const pid_t child = player.childPid();
    ASSERT_GT(child, 0);
    ASSERT_EQ(kill(child, GetParam()), 0);

    ASSERT_TRUE(eventually([&] { return player.over(); }));
    const std::int32_t first = player.Position();
    EXPECT_GT(first, 300);
    EXPECT_EQ(player.childPid(), -1);
    ASSERT_TRUE(eventually([&] { return reaped(child); }));
    const std::uintmax_t size = sizeOf(raw);
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(player.Position(), first);
    EXPECT_EQ(sizeOf(raw), size);
    player.Play();
    EXPECT_EQ(player.Position(), first);
    player.Close();
    EXPECT_EQ(player.Position(), 0);
    fs::remove(raw);
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashTest, ::testing::Values(SIGSEGV, SIGKILL, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& signal) {
                             return std::string(sigabbrev_np(signal.param));
                         });

struct OpenCase {
    const char* label;
    const char* script;
};

class FailedOpenTest : public ::testing::TestWithParam<OpenCase> {};

// A child that goes before it is ready, or says what it should not, fails
// the Open as soon as it does, well before the Open's own bound: in its
// set-up or after it.
TEST_P(FailedOpenTest, AChildThatGoesDuringOpenFailsIt) {
    ProcessMediaPlayer player(fakePlayer(GetParam().label, GetParam().script));
    PlayerAnswers answers(player);
    const auto start = Clock::now();
    EXPECT_EQ(openFailure(answers), lost);
    EXPECT_LT(Clock::now() - start, 6s) << "it waited for the Open's bound";
    EXPECT_EQ(player.childPid(), -1);
    EXPECT_EQ(player.Position(), 0);
    player.Play();
    EXPECT_EQ(player.Position(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Children, FailedOpenTest,
    ::testing::Values(
        OpenCase{"ExitsAtOnce", "exit 3"}, OpenCase{"CrashesInItsSetUp", "kill -SEGV $$"},
        OpenCase{"AnswersNonsenseFirst", "echo hello\nexec sleep 60"},
        OpenCase{"ReadyBeforeItStarted", "read -r request\necho ready 3000\nexec sleep 60"},
        OpenCase{"CrashesOnTheRequest", "echo started\nread -r request\nkill -SEGV $$"},
        OpenCase{"AnswersNonsense", "echo started\nread -r request\necho hello\nexec sleep 60"},
        OpenCase{"ReadyWithoutALength", "echo started\nread -r request\necho ready"}),
    [](const ::testing::TestParamInfo<OpenCase>& c) { return std::string(c.param.label); });

// The loop goes on while the Open waits; after the child's own 5 s for the
// file, and a margin, the Open fails and the child is killed.
TEST(PlayerChildTimeoutTest, AChildThatHangsBeforeReadyIsKilledAndTheOpenFails) {
    ProcessMediaPlayer player(fakePlayer("hangs", "echo started\nexec sleep 600"));
    PlayerAnswers answers(player);
    const LoopTurns turns;
    const auto start = Clock::now();
    const std::string message = openFailure(answers);
    const auto took = Clock::now() - start;
    EXPECT_EQ(message, "打开声音文件超时");
    EXPECT_GE(took, 5s);
    EXPECT_GE(turns.turns(), 10) << "the event loop waited on the child";
    EXPECT_EQ(player.childPid(), -1);
    EXPECT_EQ(player.Position(), 0);
    EXPECT_TRUE(eventually([&] { return player.allReaped(); }));
}

// A set-up that never ends is bounded too, by far more than the Open.
TEST(PlayerChildTimeoutTest, AChildThatNeverStartsIsKilledAfterALongerBound) {
    ProcessMediaPlayer player(fakePlayer("never", "exec sleep 600"));
    PlayerAnswers answers(player);
    const auto start = Clock::now();
    const std::optional<std::string> message =
        answers.open(ansi::fromUtf8(longTone().string()), 300'000);
    const auto took = Clock::now() - start;
    EXPECT_EQ(message, "无法播放声音文件：播放程序启动超时");
    EXPECT_GE(took, 50s);
    EXPECT_EQ(player.childPid(), -1);
    EXPECT_TRUE(eventually([&] { return player.allReaped(); }));
}

// A child that answers late, but within the bound, completes the Open.
TEST(PlayerChildTimeoutTest, AChildThatAnswersLateButInTimeOpens) {
    ProcessMediaPlayer player(fakePlayer("late", "echo started\nread -r open\nsleep 6\n"
                                                 "echo ready 3000\nexec sleep 600"));
    PlayerAnswers answers(player);
    const LoopTurns turns;
    EXPECT_EQ(openFailure(answers), "");
    EXPECT_GE(turns.turns(), 10) << "the event loop waited on the child";
    EXPECT_EQ(player.duration(), 3000);
    EXPECT_FALSE(player.over());
}

// A set-up that takes longer than the Open's own bound, as a cold start on
// a busy machine does, does not count against the Open.
TEST(PlayerChildTimeoutTest, ASlowSetUpDoesNotCountAgainstTheOpen) {
    ProcessMediaPlayer player(fakePlayer("slow", "sleep 10\necho started\nread -r open\n"
                                                 "echo ready 3000\nexec sleep 600"));
    PlayerAnswers answers(player);
    const auto start = Clock::now();
    EXPECT_EQ(openFailure(answers), "");
    EXPECT_GE(Clock::now() - start, 10s);
    EXPECT_EQ(player.duration(), 3000);
}

// Ready, then gone: a request the child no longer reads raises no SIGPIPE
// here (it would end the test), and the sound is a stopped one.
TEST(PlayerChildEarlyExitTest, AChildThatExitsAfterReadyIsAStoppedSound) {
    const fs::path pidFile = sounds().dir() / "exits.pid";
    ProcessMediaPlayer player(fakePlayer("exits", "echo started\nread -r request\necho $$ >'" +
                                                      pidFile.string() +
                                                      "'\necho ready 3000\nexec 0<&-\nsleep 0.5"));
    PlayerAnswers answers(player);
    ASSERT_EQ(openFailure(answers), "");
    EXPECT_EQ(player.duration(), 3000);
    pid_t child = -1;
    std::ifstream(pidFile) >> child;
    ASSERT_GT(child, 0);
    player.Play();
    player.Play();
    ASSERT_TRUE(eventually([&] { return player.over(); }));
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.childPid(), -1);
    EXPECT_TRUE(eventually([&] { return reaped(child); }));
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

// A child that stops answering is given two seconds, then killed; the
// position stays at the last one it told, and the loop went on meanwhile.
TEST(PlayerChildHangTest, AChildThatStopsAnsweringIsKilledAndTheSoundStops) {
    ProcessMediaPlayer player(fakePlayer(
        "stops",
        "echo started\nread -r open\necho ready 3000\nread -r play\nread -r position\necho at 500\n"
        "exec sleep 600"));
    PlayerAnswers answers(player);
    ASSERT_EQ(openFailure(answers), "");
    player.Play();
    ASSERT_TRUE(eventually([&] { return player.Position() == 500; }));
    const pid_t child = player.childPid();
    const LoopTurns turns;
    const auto start = Clock::now();
    ASSERT_TRUE(eventually([&] { return player.Position() == 500 && player.over(); }));
    EXPECT_GE(Clock::now() - start, 1s) << "a child was given up before its bound";
    EXPECT_GE(turns.turns(), 5) << "the event loop waited on the child";
    EXPECT_EQ(player.childPid(), -1);
    EXPECT_TRUE(eventually([&] { return reaped(child); }));
    EXPECT_EQ(player.Position(), 500);
}

// A child that answers but whose sound stands still (a decoder or an output
// that hangs) is given up after a while: the sound is over, at the place it
// stood.
TEST(PlayerChildHangTest, ASoundThatStandsStillIsGivenUp) {
    ProcessMediaPlayer player(fakePlayer(
        "still",
        "echo started\nread -r open\necho ready 3000\nread -r play\nwhile read -r request; do\n"
        "  echo at 500\ndone"));
    PlayerAnswers answers(player);
    ASSERT_EQ(openFailure(answers), "");
    EXPECT_TRUE(player.tellsItsEnd());
    player.Play();
    const auto start = Clock::now();
    ASSERT_TRUE(eventually([&] {
        player.Position();
        return player.over();
    }));
    EXPECT_GE(Clock::now() - start, 9s) << "a sound standing still was given up too soon";
    EXPECT_EQ(player.Position(), 500);
    EXPECT_TRUE(eventually([&] { return player.allReaped(); }));
}

TEST(PlayerChildHangTest, CloseKillsAChildThatDoesNotGo) {
    ProcessMediaPlayer player(fakePlayer("stays",
                                         "trap '' TERM INT HUP\necho started\nread -r open\n"
                                         "echo ready 3000\nexec sleep 600"));
    PlayerAnswers answers(player);
    ASSERT_EQ(openFailure(answers), "");
    const pid_t child = player.childPid();
    player.Close();
    EXPECT_EQ(player.Position(), 0);
    EXPECT_TRUE(eventually([&] { return reaped(child); }));
    EXPECT_TRUE(player.allReaped());
}

// Sends the test what a forked copy of it found, as raw bytes.
template <class T> void tell(int fd, const T& value) {
    if (write(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) {
        _exit(3);
    }
}

template <class T> bool hear(int fd, T& value) {
    return read(fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

class ParentDeathTest : public ::testing::TestWithParam<bool> {
protected:
    // Orphans of the test's children become the test's own, so that it can
    // see how they end and reap them.
    void SetUp() override { ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    void TearDown() override { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// A copy of the test plays a sound as the program would and is killed with
// SIGKILL; its player process must end at once. With its input held open by
// another process, only the parent-death signal can end it.
TEST_P(ParentDeathTest, NoPlayerProcessOutlivesTheProgram) {
    const bool inputHeldElsewhere = GetParam();
    longTone();
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        close(report[0]);
        try {
            ProcessMediaPlayer player(VELMORA_PLAYER, "fakesink sync=true");
            PlayerAnswers answers(player);
            if (openFailure(answers) != "") {
                _exit(5);
            }
            player.Play();
            pid_t holder = -1;
            if (inputHeldElsewhere) {
                holder = fork();
                if (holder == 0) {
                    pause();
                    _exit(0);
                }
            }
            tell(report[1], player.childPid());
            tell(report[1], holder);
            pause();
        } catch (...) {
        }
        _exit(4);
    }
    close(report[1]);
    pid_t child = -1;
    pid_t holder = -1;
    const bool heard = hear(report[0], child) && hear(report[0], holder);
    close(report[0]);
    kill(program, SIGKILL);
    int status = 0;
    waitpid(program, &status, 0);
    ASSERT_TRUE(heard) << "the copy did not start its player";
    ASSERT_GT(child, 0);

    int childStatus = 0;
    const bool ended = waitFor([&] { return waitpid(child, &childStatus, WNOHANG) == child; }, 30s);
    if (holder > 0) {
        kill(holder, SIGKILL);
        waitpid(holder, &status, 0);
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &childStatus, 0);
    }
    EXPECT_TRUE(ended) << "the player process outlived the program";
    if (inputHeldElsewhere) {
        EXPECT_TRUE(WIFSIGNALED(childStatus) && WTERMSIG(childStatus) == SIGKILL);
    }
}

INSTANTIATE_TEST_SUITE_P(Input, ParentDeathTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& held) {
                             return held.param ? "HeldElsewhere" : "OnlyTheProgramsOwn";
                         });

} // namespace
