#include "player/GstMediaPlayer.h"
#include "player/OpenFailure.h"
#include "tests/support/BadRingFile.h"
#include "tests/support/FifoReleaser.h"
#include "tests/support/OpenFiles.h"
#include "tests/support/RawSound.h"
#include "tests/support/SoundCapture.h"
#include "tests/support/SoundFixtures.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <unistd.h>

// The GStreamer engine inside the player process, driven in the test's own
// process: what it holds open, when GStreamer starts, and what the player
// process reads from it. What the program sees of a sound is tested through
// the program's player, in tests/playerclient.

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path tone(const std::string& name, double seconds = 1.0) {
    const fs::path path = sounds().dir() / name;
    return fs::exists(path) ? path : sounds().tone(name, seconds);
}

class GstMediaPlayerTest : public ::testing::Test {
protected:
    fs::path raw = sounds().dir() / ("capture-" + std::to_string(getpid()) + ".raw");

    void TearDown() override { fs::remove(raw); }
};

class OpenFailureTest : public GstMediaPlayerTest,
                        public ::testing::WithParamInterface<BadRingFile> {};

TEST_P(OpenFailureTest, RaisesItsCauseAndLeavesNothingOpen) {
    const BadRingFile& c = GetParam();
    const fs::path path = sounds().dir() / c.name;
    c.make(path);
    const fs::path good = tone("tone.wav");
    GstMediaPlayer player(captureSink(raw, true));
    // GStreamer keeps a few descriptors of its own from its first pipeline on.
    player.Open(good.string());
    player.Close();
    const std::size_t descriptors = openDescriptorCount();
    // /dev/null may be open already, as the test's standard input.
    const bool heldAlready = isOpen(path);
    player.Open(good.string());
    ASSERT_TRUE(isOpen(good));

    std::optional<FifoReleaser> releaser;
    if (fs::is_fifo(path)) {
        releaser.emplace(path);
    }
    try {
        player.Open(path.string());
        ADD_FAILURE() << "Open did not fail";
    } catch (const OpenFailure& e) {
        EXPECT_STREQ(e.what(), c.message);
    }
    if (releaser) {
        EXPECT_FALSE(releaser->finish()) << "Open waited for a writer on the FIFO";
    }
    EXPECT_EQ(player.Position(), 0);
    player.Play();
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.busDescriptor(), -1);
    EXPECT_FALSE(player.ended());
    EXPECT_FALSE(isOpen(good));
    EXPECT_EQ(isOpen(path), heldAlready);
    EXPECT_EQ(openDescriptorCount(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(Causes, OpenFailureTest, ::testing::ValuesIn(badRingFiles()),
                         [](const ::testing::TestParamInfo<BadRingFile>& c) {
                             return std::string(c.param.label);
                         });

bool readable(int fd, std::chrono::milliseconds timeout) {
    pollfd wanted{fd, POLLIN, 0};
    return poll(&wanted, 1, static_cast<int>(timeout.count())) > 0;
}

// The player process sleeps on the bus's descriptor while the sound plays
// and learns of the end from it.
TEST_F(GstMediaPlayerTest, TheBusDescriptorWakesForTheEnd) {
    GstMediaPlayer player(captureSink(raw, true));
    player.Open(tone("tone.wav").string());
    EXPECT_NEAR(player.duration(), 1000, 50);
    const int bus = player.busDescriptor();
    ASSERT_GE(bus, 0);
    // ended() takes what waits; a message may come just after, but not always.
    bool emptied = false;
    for (int i = 0; i < 3 && !emptied; ++i) {
        EXPECT_FALSE(player.ended());
        emptied = !readable(bus, 0ms);
    }
    EXPECT_TRUE(emptied) << "ended() leaves messages on the bus";
    player.Play();
    const auto start = std::chrono::steady_clock::now();
    while (!player.ended()) {
        ASSERT_LT(std::chrono::steady_clock::now() - start, 60s) << "the sound did not end";
        readable(bus, 1000ms);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, 800ms);
    EXPECT_NEAR(player.Position(), 1000, 100);
    EXPECT_TRUE(player.ended());
    player.Close();
    EXPECT_FALSE(player.ended());
    EXPECT_EQ(player.duration(), 0);
    EXPECT_EQ(player.busDescriptor(), -1);
}

// Plays `file` through `player` to its end, as fast as it decodes; false when
// it has not ended within a bound that only a stalled player reaches.
bool playToTheEnd(GstMediaPlayer& player, const fs::path& file) {
    player.Open(file.string());
    player.Play();
    const auto start = std::chrono::steady_clock::now();
    while (!player.ended()) {
        if (std::chrono::steady_clock::now() - start > 60s) {
            return false;
        }
        readable(player.busDescriptor(), 1000ms);
    }
    player.Close();
    return true;
}

// The sound files of a Linux desktop, Debian's own sounds among them, play
// through the same player as wav, mp3 and wma.
class DecodeTest : public GstMediaPlayerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DecodeTest, DecodesTheWholeToneAsSound) {
    GstMediaPlayer player(captureSink(raw, false));
    ASSERT_TRUE(playToTheEnd(player, tone(std::string("tone.") + GetParam())));
    const RawSound sound(raw);
    EXPECT_NEAR(sound.seconds(), 1.0, 0.15);
    // A sine at one eighth of full scale: peak 4096, RMS about 2900.
    EXPECT_GT(sound.peak(), 3000);
    EXPECT_GT(sound.rms(), 2000);
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeTest, ::testing::Values("ogg", "oga", "flac", "opus"),
                         [](const auto& p) { return std::string(p.param); });

// The chime that the README suggests for a first entry, from Debian's
// sound-theme-freedesktop: Vorbis in Ogg, about 3 s of sound.
TEST_F(GstMediaPlayerTest, PlaysTheFreedesktopAlarmClock) {
    const fs::path alarm = "/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga";
    ASSERT_TRUE(fs::exists(alarm)) << alarm << " is missing: install sound-theme-freedesktop";
    GstMediaPlayer player(captureSink(raw, false));
    ASSERT_TRUE(playToTheEnd(player, alarm));
    const RawSound sound(raw);
    EXPECT_GT(sound.seconds(), 1.0);
    EXPECT_GT(sound.peak(), 3000);
}

TEST(GstMediaPlayerIdleTest, PositionReadsZeroBeforeAnyOpen) {
    GstMediaPlayer player;
    EXPECT_EQ(player.Position(), 0);
}

TEST(GstMediaPlayerIdleTest, CloseAndPlayWithoutADeviceDoNothing) {
    GstMediaPlayer player;
    player.Close();
    player.Play();
    player.Close();
    EXPECT_EQ(player.Position(), 0);
}

TEST(GstMediaPlayerIdleTest, GStreamerStartsAtTheFirstOpen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process that runs this starts afresh, without GStreamer.
    EXPECT_EXIT(
        {
            bool lazy = false;
            {
                GstMediaPlayer player("fakesink");
                player.Play();
                player.Close();
                lazy = player.Position() == 0 && !gst_is_initialized();
                player.Open(tone("tone.wav").string());
                lazy = lazy && gst_is_initialized();
            }
            std::exit(lazy ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
