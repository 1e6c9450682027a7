#include "playerclient/ProcessMediaPlayer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PlayerAnswers.h"
#include "tests/support/RawSound.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Waits until the server lists a recording stream.
bool waitUntilRecording(const fs::path& dir) {
    const fs::path listing = dir / "source-outputs.txt";
    return waitFor([&] {
        ChildProcess({"pactl", "list", "short", "source-outputs"}, listing.string()).wait();
        return fs::file_size(listing) > 0;
    });
}

// Plays a tone through the desktop's automatic output, from the player
// process as the program does, while a private PulseAudio server
// (tests/tools/pulse.sh) records its null sink "velmora".
TEST(PulsePlaybackTest, PlaysThroughTheDefaultSink) {
    const char* runtime = std::getenv("VELMORA_TEST_PULSE_RUNTIME");
    if (!runtime || !*runtime) {
        GTEST_SKIP() << "VELMORA_TEST_PULSE_RUNTIME is not set: start a server with pulse_start "
                        "from tests/tools/pulse.sh and export its runtime folder";
    }
    setenv("PULSE_RUNTIME_PATH", runtime, 1);
    const SoundFixtures sounds;
    const fs::path tone = sounds.tone("tone.wav", 1.0);
    const fs::path recording = sounds.dir() / "recording.raw";

    // A short latency makes parec write what it records at once.
    ChildProcess recorder({"parec", "--latency-msec=20", "-d", "velmora.monitor", "--format=s16le",
                           "--rate=" + std::to_string(RawSound::rate), "--channels=1", "--raw"},
                          recording.string());
    ASSERT_TRUE(waitUntilRecording(sounds.dir())) << "parec did not connect to the server";
    // An idle null sink plans its work in blocks of up to two seconds, and a
    // new stream waits until the current block is over. Suspending and
    // resuming the sink starts it afresh at the recorder's short latency, so
    // that the tone plays in real time from its start.
    ASSERT_EQ(ChildProcess({"pactl", "suspend-sink", "velmora", "1"}).wait(), 0);
    ASSERT_EQ(ChildProcess({"pactl", "suspend-sink", "velmora", "0"}).wait(), 0);

    ProcessMediaPlayer player(VELMORA_PLAYER);
    PlayerAnswers answers(player);
    ASSERT_EQ(answers.open(ansi::fromUtf8(tone.string())), "");
    player.Play();
    // The one-second tone ends: its player tells the end, and the position
    // stays there.
    spinUntil([&] { return player.over(); }, 60'000);
    ASSERT_TRUE(player.over());
    const std::int32_t end = player.Position();
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(player.Position(), end);
    EXPECT_NEAR(end, 1000, 100);
    player.Close();
    std::this_thread::sleep_for(200ms);
    recorder.stop();

    const RawSound sound(recording);
    // The tone is a sine at one eighth of full scale: peak 4096.
    EXPECT_GT(sound.peak(), 2000);
    EXPECT_GT(sound.rms(), 500);
}

} // namespace
