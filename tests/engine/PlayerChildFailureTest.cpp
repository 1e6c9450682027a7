#include "engine/EMCIDeviceError.h"
#include "engine/ProcessMediaPlayer.h"
#include "tests/support/ChildExit.h"
#include "tests/support/RawSound.h"
#include "tests/support/SoundCapture.h"
#include "tests/support/SoundFixtures.h"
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
// crash or a freeze; and no player process outlives the program.

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string lost = "无法播放声音文件：播放程序意外结束";

const fs::path& longTone() {
    static const fs::path path = sounds().tone("long.wav", 5.0);
    return path;
}

// Whether a child of ours has ended and waits to be reaped.
bool isZombie(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t end = line.rfind(')');
    return end != std::string::npos && line.compare(end, 3, ") Z") == 0;
}

// A player program written as a shell script; it is started as the real one
// is, with the program's process id and no output description.
std::string fakePlayer(const std::string& name, const std::string& body) {
    const fs::path path = sounds().dir() / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
}

// Open's message, or "" if it opened.
std::string openFailure(ProcessMediaPlayer& player) {
    player.FileName = ansi::fromUtf8(longTone().string());
    try {
        player.Open();
    } catch (const EMCIDeviceError& e) {
        return ansi::toUtf8(e.what());
    }
    return "";
}

class CrashTest : public ::testing::TestWithParam<int> {};

// The sound stops where it was: two readings are equal, and nothing more
// comes out.
TEST_P(CrashTest, AChildKilledWhilePlayingIsAStoppedSound) {
    const fs::path raw = sounds().dir() / ("crash-" + std::to_string(GetParam()) + ".raw");
    ProcessMediaPlayer player(VELMORA_PLAYER, captureSink(raw, true));
    player.FileName = ansi::fromUtf8(longTone().string());
    player.Open();
    player.Play();
    ASSERT_TRUE(waitFor([&] { return player.Position() > 300; }));
    const pid_t child = player.childPid();
    ASSERT_GT(child, 0);
    ASSERT_EQ(kill(child, GetParam()), 0);
    ASSERT_TRUE(waitFor([&] { return isZombie(child); }));

    const auto start = Clock::now();
    const std::int32_t first = player.Position();
    EXPECT_LT(Clock::now() - start, 500ms);
    EXPECT_GT(first, 300);
    EXPECT_EQ(player.childPid(), -1);
    EXPECT_TRUE(reaped(child));
    const std::uintmax_t size = sizeOf(raw);
    std::this_thread::sleep_for(300ms);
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

// A child that goes before it is ready fails the Open at once.
TEST_P(FailedOpenTest, AChildThatGoesDuringOpenFailsIt) {
    ProcessMediaPlayer player(fakePlayer(GetParam().label, GetParam().script));
    const auto start = Clock::now();
    EXPECT_EQ(openFailure(player), lost);
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_EQ(player.childPid(), -1);
    EXPECT_EQ(player.Position(), 0);
    player.Play();
    EXPECT_EQ(player.Position(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Children, FailedOpenTest,
    ::testing::Values(OpenCase{"ExitsAtOnce", "exit 3"},
                      OpenCase{"CrashesOnTheRequest", "read -r request\nkill -SEGV $$"},
                      OpenCase{"AnswersNonsense", "read -r request\necho hello\nexec sleep 60"},
                      OpenCase{"ReadyWithoutALength", "read -r request\necho ready"}),
    [](const ::testing::TestParamInfo<OpenCase>& c) { return std::string(c.param.label); });

TEST(PlayerChildTimeoutTest, AChildThatHangsBeforeReadyIsKilledAndTheOpenFails) {
    ProcessMediaPlayer player(fakePlayer("hangs", "exec sleep 600"));
    const auto start = Clock::now();
    const std::string message = openFailure(player);
    const auto took = Clock::now() - start;
    EXPECT_EQ(message, "打开声音文件超时");
    // The child's own 5 s for the file, and a margin for its start.
    EXPECT_GE(took, 5s);
    EXPECT_LT(took, 10s);
    EXPECT_EQ(player.childPid(), -1);
    EXPECT_EQ(player.Position(), 0);
}

// Ready, then gone: nothing to hear, and a write to the child raises no
// SIGPIPE here (it would end the test).
TEST(PlayerChildEarlyExitTest, AChildThatExitsAfterReadyIsAStoppedSound) {
    ProcessMediaPlayer player(fakePlayer("exits", "read -r request\necho ready 3000"));
    ASSERT_EQ(openFailure(player), "");
    EXPECT_EQ(player.duration(), 3000);
    const pid_t child = player.childPid();
    ASSERT_TRUE(waitFor([&] { return isZombie(child); }));
    player.Play();
    player.Play();
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.childPid(), -1);
    EXPECT_TRUE(reaped(child));
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

// A child that stops answering is given two seconds, then killed; the
// position stays at the last one it told.
TEST(PlayerChildHangTest, AChildThatStopsAnsweringIsKilledAndTheSoundStops) {
    ProcessMediaPlayer player(fakePlayer(
        "stops", "read -r open\necho ready 3000\nread -r play\nread -r position\necho at 500\n"
                 "exec sleep 600"));
    ASSERT_EQ(openFailure(player), "");
    player.Play();
    EXPECT_EQ(player.Position(), 500);
    const pid_t child = player.childPid();
    const auto start = Clock::now();
    EXPECT_EQ(player.Position(), 500);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 1s);
    EXPECT_LT(took, 3s);
    EXPECT_EQ(player.childPid(), -1);
    EXPECT_TRUE(reaped(child));
    const auto again = Clock::now();
    EXPECT_EQ(player.Position(), 500);
    EXPECT_LT(Clock::now() - again, 100ms);
}

TEST(PlayerChildHangTest, CloseKillsAChildThatDoesNotGo) {
    ProcessMediaPlayer player(
        fakePlayer("stays", "trap '' TERM INT HUP\nread -r open\necho ready 3000\nexec sleep 600"));
    ASSERT_EQ(openFailure(player), "");
    const pid_t child = player.childPid();
    const auto start = Clock::now();
    player.Close();
    EXPECT_LT(Clock::now() - start, 500ms);
    EXPECT_TRUE(reaped(child));
    EXPECT_EQ(player.Position(), 0);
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
            player.FileName = ansi::fromUtf8(longTone().string());
            player.Open();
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
    const bool ended = waitFor([&] { return waitpid(child, &childStatus, WNOHANG) == child; }, 2s);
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
