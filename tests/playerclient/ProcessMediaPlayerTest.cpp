#include "playerclient/ProcessMediaPlayer.h"
#include "tests/support/BadRingFile.h"
#include "tests/support/ChildExit.h"
#include "tests/support/FifoReleaser.h"
#include "tests/support/OpenFiles.h"
#include "tests/support/PlayerAnswers.h"
#include "tests/support/RawSound.h"
#include "tests/support/SoundCapture.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/SpinUntil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <thread>
#include <unistd.h>

// The program's ring-tone player: each sound plays in a player process, and
// what the program sees of it is what the player's contract says. Answers
// come through the event loop; every wait here is a bound on failure.

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double toneSeconds = 1.0;
constexpr double longToneSeconds = 3.0;

fs::path tone(const std::string& name, double seconds = toneSeconds) {
    const fs::path path = sounds().dir() / name;
    return fs::exists(path) ? path : sounds().tone(name, seconds);
}

AnsiString ansiPath(const fs::path& path) {
    return ansi::fromUtf8(path.string());
}

// Runs the event loop for `ms` milliseconds.
void spinFor(int ms) {
    spinUntil([] { return false; }, ms);
}

// Runs the event loop until `done` holds; false if it did not in a minute.
template <class Pred> bool eventually(Pred done) {
    spinUntil(done, 60'000);
    return done();
}

class ProcessMediaPlayerTest : public ::testing::Test {
protected:
    fs::path raw = sounds().dir() / ("capture-" + std::to_string(getpid()) + ".raw");

    void TearDown() override { fs::remove(raw); }

    // Plays a file as fast as it decodes and returns what came out.
    RawSound playWhole(const AnsiString& fileName) {
        ProcessMediaPlayer player(VELMORA_PLAYER, captureSink(raw, false));
        PlayerAnswers answers(player);
        EXPECT_EQ(answers.open(fileName), "");
        player.Play();
        EXPECT_TRUE(waitUntilSettled(raw, toneSeconds - 0.15));
        player.Close();
        return RawSound(raw);
    }
};

class DecodeTest : public ProcessMediaPlayerTest,
                   public ::testing::WithParamInterface<const char*> {};

TEST_P(DecodeTest, DecodesTheWholeToneAsSound) {
    const RawSound sound = playWhole(ansiPath(tone(std::string("tone.") + GetParam())));
    EXPECT_NEAR(sound.seconds(), toneSeconds, 0.15);
    // A sine at one eighth of full scale: peak 4096, RMS about 2900.
    EXPECT_GT(sound.peak(), 3000);
    EXPECT_GT(sound.rms(), 2000);
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeTest, ::testing::Values("wav", "mp3", "wma"));

// Makes the fixtures' folder the current one while it lives.
class InFixtureDir {
public:
    InFixtureDir() : old_(fs::current_path()) { fs::current_path(sounds().dir()); }
    ~InFixtureDir() { fs::current_path(old_); }
    InFixtureDir(const InFixtureDir&) = delete;
    InFixtureDir& operator=(const InFixtureDir&) = delete;

private:
    fs::path old_;
};

class ChineseNameTest : public ProcessMediaPlayerTest,
                        public ::testing::WithParamInterface<bool> {};

TEST_P(ChineseNameTest, PlaysAFileWithChineseCharactersAndASpace) {
    const std::string name = "铃声 测试/早上 好.wav";
    const fs::path path = tone(name);
    const bool relative = GetParam();
    std::optional<InFixtureDir> inDir;
    if (relative) {
        inDir.emplace();
    }
    const RawSound sound = playWhole(ansi::fromUtf8(relative ? name : path.string()));
    EXPECT_NEAR(sound.seconds(), toneSeconds, 0.15);
    EXPECT_GT(sound.peak(), 3000);
}

INSTANTIATE_TEST_SUITE_P(AbsoluteAndRelative, ChineseNameTest, ::testing::Bool());

// The player process exits at the end of the sound; the position stays at
// the end it told.
TEST_F(ProcessMediaPlayerTest, PositionMovesWhilePlayingAndStaysAtTheEnd) {
    ProcessMediaPlayer player(VELMORA_PLAYER, captureSink(raw, true));
    PlayerAnswers answers(player);
    ASSERT_EQ(answers.open(ansiPath(tone("tone.wav"))), "");
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.duration(), 1000);
    EXPECT_FALSE(player.over());
    const pid_t child = player.childPid();
    ASSERT_GT(child, 0);
    player.Play();
    ASSERT_TRUE(eventually([&] { return player.Position() > 0; }));
    const std::int32_t early = player.Position();
    spinFor(600);
    // The reading asked for before the pause may come now; the next is new.
    const std::int32_t stale = player.Position();
    ASSERT_TRUE(eventually([&] { return player.over() || player.Position() != stale; }));
    EXPECT_GE(player.Position() - early, 300);

    // The child tells the end by itself, and goes.
    ASSERT_TRUE(eventually([&] { return player.over(); }));
    const std::int32_t end = player.Position();
    spinFor(200);
    EXPECT_EQ(player.Position(), end);
    EXPECT_NEAR(end, toneSeconds * 1000, 100);
    EXPECT_EQ(player.childPid(), -1);
    ASSERT_TRUE(eventually([&] { return player.allReaped(); }));
    EXPECT_TRUE(reaped(child));
    player.Close();
    EXPECT_EQ(player.Position(), 0);
}

TEST_F(ProcessMediaPlayerTest, CloseStopsTheSoundAtOnce) {
    ProcessMediaPlayer player(VELMORA_PLAYER, captureSink(raw, true));
    PlayerAnswers answers(player);
    ASSERT_EQ(answers.open(ansiPath(tone("long.wav", longToneSeconds))), "");
    player.Play();
    ASSERT_TRUE(eventually([&] { return RawSound(raw).seconds() >= 0.2; }));
    const pid_t child = player.childPid();
    player.Close();
    EXPECT_TRUE(player.over());
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.childPid(), -1);
    ASSERT_TRUE(eventually([&] { return player.allReaped(); }));
    EXPECT_TRUE(reaped(child));
    const std::uintmax_t atClose = sizeOf(raw);
    spinFor(300);
    EXPECT_EQ(sizeOf(raw), atClose);
    EXPECT_LT(RawSound(raw).seconds(), longToneSeconds - 0.5);
}

TEST_F(ProcessMediaPlayerTest, OpenStopsTheSoundThatPlays) {
    ProcessMediaPlayer player(VELMORA_PLAYER, captureSink(raw, true));
    PlayerAnswers answers(player);
    ASSERT_EQ(answers.open(ansiPath(tone("long.wav", longToneSeconds))), "");
    player.Play();
    ASSERT_TRUE(eventually([&] { return RawSound(raw).seconds() >= 0.2; }));
    const pid_t first = player.childPid();

    // The new output starts the capture afresh; the old one must not go on.
    ASSERT_EQ(answers.open(ansiPath(tone("tone.mp3"))), "");
    ASSERT_TRUE(eventually([&] { return reaped(first); }));
    EXPECT_NE(player.childPid(), first);
    EXPECT_EQ(player.Position(), 0);
    const std::uintmax_t atOpen = sizeOf(raw);
    spinFor(300);
    EXPECT_EQ(sizeOf(raw), atOpen);
    EXPECT_EQ(player.Position(), 0);

    player.Play();
    EXPECT_TRUE(eventually([&] { return player.Position() > 0 && sizeOf(raw) > atOpen; }));
}

// A new Open while one is under way gives the first up: only the second is
// answered.
TEST_F(ProcessMediaPlayerTest, AnOpenUnderWayIsGivenUpForTheNext) {
    ProcessMediaPlayer player(VELMORA_PLAYER, captureSink(raw, true));
    PlayerAnswers answers(player);
    player.FileName = ansiPath(tone("long.wav", longToneSeconds));
    player.Open();
    const pid_t first = player.childPid();
    ASSERT_EQ(answers.open(ansiPath(tone("tone.wav"))), "");
    EXPECT_EQ(answers.heard().size(), 1u);
    EXPECT_EQ(player.duration(), 1000);
    ASSERT_TRUE(eventually([&] { return reaped(first); }));
    spinFor(300);
    EXPECT_EQ(answers.heard().size(), 1u);
}

class OpenFailureTest : public ProcessMediaPlayerTest,
                        public ::testing::WithParamInterface<BadRingFile> {};

// The player process finds the cause; the program raises it and is left
// with no device, no child and no descriptor more than before.
TEST_P(OpenFailureTest, RaisesItsCauseAndLeavesNoDeviceOpen) {
    const BadRingFile& c = GetParam();
    const fs::path path = sounds().dir() / c.name;
    c.make(path);
    const fs::path good = tone("tone.wav");
    ProcessMediaPlayer player(VELMORA_PLAYER, captureSink(raw, true));
    PlayerAnswers answers(player);
    const std::size_t descriptors = openDescriptorCount();
    ASSERT_EQ(answers.open(ansiPath(good)), "");
    const pid_t first = player.childPid();
    ASSERT_TRUE(isOpen(good, first));

    std::optional<FifoReleaser> releaser;
    if (fs::is_fifo(path)) {
        releaser.emplace(path);
    }
    EXPECT_EQ(answers.open(ansiPath(path)), c.message);
    if (releaser) {
        EXPECT_FALSE(releaser->finish()) << "Open waited for a writer on the FIFO";
    }
    EXPECT_TRUE(player.over());
    EXPECT_EQ(player.childPid(), -1);
    EXPECT_EQ(player.Position(), 0);
    player.Play();
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.duration(), 0);
    ASSERT_TRUE(eventually([&] { return player.allReaped(); }));
    EXPECT_TRUE(reaped(first));
    EXPECT_EQ(openDescriptorCount(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(Causes, OpenFailureTest, ::testing::ValuesIn(badRingFiles()),
                         [](const ::testing::TestParamInfo<BadRingFile>& c) {
                             return std::string(c.param.label);
                         });

TEST(ProcessMediaPlayerIdleTest, PositionReadsZeroBeforeAnyOpen) {
    ProcessMediaPlayer player(VELMORA_PLAYER);
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.childPid(), -1);
    EXPECT_TRUE(player.over());
}

TEST(ProcessMediaPlayerIdleTest, CloseAndPlayWithoutADeviceDoNothing) {
    ProcessMediaPlayer player(VELMORA_PLAYER);
    player.Close();
    player.Play();
    player.Close();
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.childPid(), -1);
}

} // namespace
