#include "playerclient/PlayerProcess.h"
#include "protocol/PlayerMessage.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The player program, velmora-player, spoken to line by line as the
// program speaks to it.

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const fs::path& tone() {
    static const fs::path path = sounds().tone("tone.wav", 1.0);
    return path;
}

// How long an answer, the end of the child's output or its exit may take at
// most: only a player that hangs reaches it, even on a machine whose every
// core is busy and under the sanitizers.
constexpr auto bound = 60s;

PlayerProcess::Deadline in(Clock::duration d) {
    return Clock::now() + d;
}

std::vector<std::string> args(const std::string& parent = std::to_string(getpid())) {
    return {VELMORA_PLAYER, parent, "fakesink sync=true"};
}

std::string request(std::string_view word, std::string argument = {}) {
    return PlayerMessage{std::string(word), std::move(argument)}.line();
}

// The wait status of a child that ends by itself; one still running at the
// bound is killed, and its status says so.
int exitOf(PlayerProcess& child) {
    const PlayerProcess::Deadline deadline = in(bound);
    const int status = child.finish(deadline);
    EXPECT_LT(Clock::now(), deadline) << "it did not end by itself";
    return status;
}

bool exitedWith(int status, int code) {
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// A child's first word: it has set GStreamer up.
void expectStarted(PlayerProcess& child) {
    const std::optional<PlayerMessage> started = child.receive(in(bound));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->word, PlayerMessage::Started);
    EXPECT_EQ(started->argument, "");
}

TEST(VelmoraPlayerTest, OpensPlaysAnswersAndTellsTheEnd) {
    // Every byte that needs escaping, and UTF-8.
    const fs::path path = sounds().dir() / "a %41\nb\t声音 .wav";
    fs::copy_file(tone(), path, fs::copy_options::overwrite_existing);
    PlayerProcess child(args());
    ASSERT_TRUE(child.send(request(PlayerMessage::Open, path.string()), in(bound)));
    expectStarted(child);
    const std::optional<PlayerMessage> ready = child.receive(in(bound));
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->word, PlayerMessage::Ready);
    EXPECT_EQ(ready->milliseconds(), 1000);

    ASSERT_TRUE(child.send(request(PlayerMessage::Position), in(bound)));
    std::optional<PlayerMessage> at = child.receive(in(bound));
    ASSERT_TRUE(at);
    EXPECT_EQ(at->word, PlayerMessage::At);
    EXPECT_EQ(at->milliseconds(), 0);

    // The answer to a position asked right after "play" already moves.
    ASSERT_TRUE(
        child.send(request(PlayerMessage::Play) + request(PlayerMessage::Position), in(bound)));
    at = child.receive(in(bound));
    ASSERT_TRUE(at);
    EXPECT_EQ(at->word, PlayerMessage::At);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(child.send(request(PlayerMessage::Position), in(bound)));
    const std::optional<PlayerMessage> later = child.receive(in(bound));
    ASSERT_TRUE(later && later->milliseconds() && at->milliseconds());
    EXPECT_GE(*later->milliseconds() - *at->milliseconds(), 200);

    // Unasked, at the end; then it goes.
    const std::optional<PlayerMessage> ended = child.receive(in(bound));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->word, PlayerMessage::Ended);
    ASSERT_TRUE(ended->milliseconds());
    EXPECT_NEAR(*ended->milliseconds(), 1000, 100);
    EXPECT_FALSE(child.receive(in(bound)));
    EXPECT_TRUE(exitedWith(exitOf(child), 0));
}

TEST(VelmoraPlayerTest, TellsWhyAFileDoesNotOpenAndExits) {
    PlayerProcess child(args());
    ASSERT_TRUE(
        child.send(request(PlayerMessage::Open, (sounds().dir() / "无").string()), in(bound)));
    expectStarted(child);
    const std::optional<PlayerMessage> failed = child.receive(in(bound));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->word, PlayerMessage::Failed);
    EXPECT_EQ(failed->argument, "找不到指定的文件");
    EXPECT_TRUE(exitedWith(exitOf(child), 1));
}

class EndTest : public ::testing::TestWithParam<bool> {};

// "close", or the end of its input when the program has gone or closed it.
TEST_P(EndTest, EndsWhenTold) {
    const bool told = GetParam();
    PlayerProcess child(args());
    ASSERT_TRUE(child.send(request(PlayerMessage::Open, tone().string()), in(bound)));
    expectStarted(child);
    ASSERT_TRUE(child.receive(in(bound)));
    ASSERT_TRUE(child.send(request(PlayerMessage::Play), in(bound)));
    if (told) {
        ASSERT_TRUE(child.send(request(PlayerMessage::Close), in(bound)));
        EXPECT_FALSE(child.receive(in(bound)));
    }
    // finish ends its input first.
    EXPECT_TRUE(exitedWith(exitOf(child), 0));
}

INSTANTIATE_TEST_SUITE_P(CloseOrInputEnd, EndTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& told) {
                             return told.param ? "Close" : "EndOfInput";
                         });

// On a cold start GStreamer scans every plug-in into its registry before it
// works: the child says it has started once that is done, before it has
// been asked anything, so that the program bounds the Open apart from it.
TEST(VelmoraPlayerTest, SaysItHasStartedOnceGStreamerIsSetUp) {
    const fs::path registry = sounds().dir() / "cold-registry.bin";
    fs::remove(registry);
    setenv("GST_REGISTRY", registry.c_str(), 1);
    PlayerProcess child(args());
    unsetenv("GST_REGISTRY");
    expectStarted(child);
    EXPECT_TRUE(fs::exists(registry)) << "it said it had started before GStreamer had";
    ASSERT_TRUE(child.send(request(PlayerMessage::Open, tone().string()), in(bound)));
    const std::optional<PlayerMessage> ready = child.receive(in(bound));
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->word, PlayerMessage::Ready);
    EXPECT_TRUE(exitedWith(exitOf(child), 0));
    fs::remove(registry);
}

// Its output ends before its input does: it has not waited for a request.
TEST(VelmoraPlayerTest, EndsAtOnceForAParentThatIsNotItsOwn) {
    PlayerProcess child(args(std::to_string(getpid() + 1)));
    const PlayerProcess::Deadline deadline = in(bound);
    EXPECT_FALSE(child.receive(deadline));
    EXPECT_LT(Clock::now(), deadline) << "it waited for the program's requests";
    EXPECT_TRUE(exitedWith(exitOf(child), 0));
}

TEST(VelmoraPlayerTest, RefusesAWrongRequestBeforeAndAfterOpen) {
    PlayerProcess before(args());
    ASSERT_TRUE(before.send("play\n", in(bound)));
    expectStarted(before);
    EXPECT_FALSE(before.receive(in(bound)));
    EXPECT_TRUE(exitedWith(exitOf(before), 2));

    PlayerProcess after(args());
    ASSERT_TRUE(after.send(request(PlayerMessage::Open, tone().string()), in(bound)));
    expectStarted(after);
    ASSERT_TRUE(after.receive(in(bound)));
    ASSERT_TRUE(after.send("rewind\n", in(bound)));
    EXPECT_FALSE(after.receive(in(bound)));
    EXPECT_TRUE(exitedWith(exitOf(after), 2));
}

TEST(VelmoraPlayerTest, RefusesToRunWithoutItsParent) {
    for (const std::vector<std::string>& argv : {std::vector<std::string>{VELMORA_PLAYER},
                                                 {VELMORA_PLAYER, "x"},
                                                 {VELMORA_PLAYER, "1"},
                                                 {VELMORA_PLAYER, "1", "fakesink", "more"}}) {
        PlayerProcess child(argv);
        EXPECT_TRUE(exitedWith(exitOf(child), 2)) << argv.size();
    }
}

} // namespace
