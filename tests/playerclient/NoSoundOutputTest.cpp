/*
 * Opens the same tone twice in a row through a player process where no sound server can be
 * reached. The automatic output must fail with a message that carries a reason, while an explicit
 * fakesink must open. The fixture skips the cases unless the environment is set up for this.
 */
#include "playerclient/ProcessMediaPlayer.h"
#include "tests/support/OpenFiles.h"
#include "tests/support/PlayerAnswers.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string noOutput = "无法打开声音输出设备：";

struct OutputCase {
    const char* label;
    const char* audioSink;
    bool opens;
};

void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.label;
}

class NoSoundOutputTest : public ::testing::TestWithParam<OutputCase> {
protected:
    void SetUp() override {
        const char* server = std::getenv("PULSE_SERVER");
        if (!server || std::string(server) != "unix:/nonexistent") {
            GTEST_SKIP() << "run with PULSE_SERVER=unix:/nonexistent and ALSA_CONFIG_PATH "
                            "naming an empty file, as ctest does";
        }
    }
};

// No sound server and no device: the automatic output would play into a fake
// sink that nobody hears, so the player process says so; an output given
// explicitly is used as given.
TEST_P(NoSoundOutputTest, OpenNeedsARealDeviceOnlyForTheAutomaticOutput) {
    const OutputCase& c = GetParam();
    const SoundFixtures sounds;
    const fs::path tone = sounds.tone("tone.wav", 1.0);
    // Counted before the player exists, so it is the level to which each failed Open and the final
    // Close must return.
    const std::size_t descriptors = openDescriptorCount();

    ProcessMediaPlayer player(VELMORA_PLAYER, c.audioSink);
    PlayerAnswers answers(player);
    // Each Open looks afresh: a second one fails or succeeds as the first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<std::string> answer = answers.open(ansi::fromUtf8(tone.string()));
        ASSERT_TRUE(answer) << "the Open was not answered";
        if (c.opens) {
            EXPECT_EQ(*answer, "");
            EXPECT_TRUE(isOpen(tone, player.childPid()));
            // The sound stays open here, so the second Open also covers opening over one that is
            // already open.
            continue;
        }
        const std::string& message = *answer;
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // prefix test.
        EXPECT_EQ(message.rfind(noOutput, 0), 0u) << message;
        // The reason is the one that GStreamer's first device gave.
        EXPECT_GT(message.size(), noOutput.size());
        EXPECT_NE(message, noOutput + "没有可用的声音输出") << "the device's reason is lost";
        EXPECT_EQ(player.childPid(), -1);
        EXPECT_EQ(player.Position(), 0);
        player.Play();
        EXPECT_EQ(player.Position(), 0);
        // The child must be reaped before descriptors are counted; 60 seconds only bounds a
        // failure.
        spinUntil([&] { return player.allReaped(); }, 60'000);
        EXPECT_EQ(openDescriptorCount(), descriptors);
    }
    // Read before Close, which resets it to -1. After failed Opens it is already -1, which the
    // check below accepts.
    const pid_t child = player.childPid();
    player.Close();
    EXPECT_EQ(player.childPid(), -1);
    spinUntil([&] { return player.allReaped(); }, 60'000);
    // An unreaped child keeps its /proc entry, so a zombie fails this too.
    EXPECT_TRUE(child < 0 || !std::filesystem::exists("/proc/" + std::to_string(child)));
    EXPECT_EQ(openDescriptorCount(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(Outputs, NoSoundOutputTest,
                         ::testing::Values(OutputCase{"Automatic", "", false},
                                           OutputCase{"GivenFakeSink", "fakesink sync=true", true}),
                         [](const ::testing::TestParamInfo<OutputCase>& c) {
                             return std::string(c.param.label);
                         });

} // namespace
