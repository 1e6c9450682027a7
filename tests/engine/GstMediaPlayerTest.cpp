/*
 * Plays real tones through GstMediaPlayer and judges them by a raw capture: captureSink gives the
 * player a file as its audio output, and RawSound or the file's size shows what came out. Tones
 * are made once per name and shared, while the capture is removed after each test that uses it.
 * Playback runs on threads of its own, so the tests poll with waitFor for a state to be reached.
 * The failure cases open a good file first and then a bad one, and compare the message and the
 * open descriptors. The idle tests cover a player without a device.
 */
#include "engine/GstMediaPlayer.h"
#include "engine/EMCIDeviceError.h"
#include "tests/support/OpenFiles.h"
#include "tests/support/RawSound.h"
#include "tests/support/SoundFixtures.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double toneSeconds = 1.0;
// Long enough that a close soon after 0.2 seconds of sound falls clearly in the middle.
constexpr double longToneSeconds = 3.0;

// The run's fixtures folder; each tone is made at its first use.
const SoundFixtures& sounds() {
    // Built at the first call and kept until the program exits, so all tests share one folder.
    static const SoundFixtures fixtures;
    return fixtures;
}

// An existing file is reused by name alone and seconds is then ignored, so a tone of another
// length needs another name, as "long.wav" has.
fs::path tone(const std::string& name, double seconds = toneSeconds) {
    const fs::path path = sounds().dir() / name;
    return fs::exists(path) ? path : sounds().tone(name, seconds);
}

AnsiString ansiPath(const fs::path& path) {
    return ansi::fromUtf8(path.string());
}

// An audio output that writes what it plays to a raw file as RawSound reads
// it; in real time, or as fast as the file decodes.
std::string captureSink(const fs::path& raw, bool realTime) {
    // The format matches what RawSound reads, with the rate taken from it. Unbuffered writing lets
    // the file's size follow the sound as it is played, which the polling tests depend on. The
    // quotes keep a path with spaces in one piece.
    return "audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=" +
           std::to_string(RawSound::rate) +
           ",channels=1 ! filesink buffer-mode=unbuffered sync=" + (realTime ? "true" : "false") +
           " location=\"" + raw.string() + "\"";
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
    // The steady clock keeps a change of the system's time from shortening or stretching the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the deadline, so one that already holds succeeds without a
    // sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::uintmax_t sizeOf(const fs::path& file) {
    // With an error code a capture that does not exist yet counts as empty instead of throwing.
    std::error_code err;
    const std::uintmax_t size = fs::file_size(file, err);
    return err ? 0 : size;
}

// Waits until a capture holds at least minSeconds of sound and has then
// stopped growing for a while.
bool waitUntilSettled(const fs::path& raw, double minSeconds) {
    std::uintmax_t last = 0;
    int still = 0;
    return waitFor([&] {
        const std::uintmax_t now = sizeOf(raw);
        // Counts readings in a row of the same size; any growth starts the count again. Five of
        // them at 20 ms apart make about 100 ms of quiet.
        still = now == last ? still + 1 : 0;
        last = now;
        // The minimum length keeps a capture that has not started, whose size also stands still,
        // from passing as settled.
        return RawSound(raw).seconds() >= minSeconds && still >= 5;
    });
}

class GstMediaPlayerTest : public ::testing::Test {
protected:
    // The process id keeps test programs running at the same time from writing to one capture.
    fs::path raw = sounds().dir() / ("capture-" + std::to_string(getpid()) + ".raw");

    void TearDown() override { fs::remove(raw); }

    // Plays a file as fast as it decodes and returns what came out.
    RawSound playWhole(const AnsiString& fileName) {
        GstMediaPlayer player(captureSink(raw, false));
        player.FileName = fileName;
        player.Open();
        player.Play();
        // Expects a tone of toneSeconds: at least 0.85 s must arrive. This is an EXPECT because an
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(waitUntilSettled(raw, toneSeconds - 0.15));
        player.Close();
        return RawSound(raw);
    }
};

class DecodeTest : public GstMediaPlayerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DecodeTest, DecodesTheWholeToneAsSound) {
    const RawSound sound = playWhole(ansiPath(tone(std::string("tone.") + GetParam())));
    EXPECT_NEAR(sound.seconds(), toneSeconds, 0.15);
    // A sine at one eighth of full scale: peak 4096, RMS about 2900.
    EXPECT_GT(sound.peak(), 3000);
    // Both bounds lie well below the sine's own values, which leaves room for lossy formats, while
    // silence or a mostly empty capture fails.
    EXPECT_GT(sound.rms(), 2000);
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeTest, ::testing::Values("wav", "mp3", "wma"));

// Makes the fixtures' folder the current one while it lives.
class InFixtureDir {
public:
    // The old folder is remembered before the change, and the destructor goes back to it even when
    // a test leaves early.
    InFixtureDir() : old_(fs::current_path()) { fs::current_path(sounds().dir()); }
    ~InFixtureDir() { fs::current_path(old_); }
    InFixtureDir(const InFixtureDir&) = delete;
    InFixtureDir& operator=(const InFixtureDir&) = delete;

private:
    fs::path old_;
};

class ChineseNameTest : public GstMediaPlayerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ChineseNameTest, PlaysAFileWithChineseCharactersAndASpace) {
    const std::string name = "铃声 测试/早上 好.wav";
    // The tone is made before the current folder changes; the relative case then reaches the same
    // file by its bare name.
    const fs::path path = tone(name);
    const bool relative = GetParam();
    // Filled only for the relative case, and so restores the folder only there.
    std::optional<InFixtureDir> inDir;
    if (relative) {
        inDir.emplace();
    }
    const RawSound sound = playWhole(ansi::fromUtf8(relative ? name : path.string()));
    EXPECT_NEAR(sound.seconds(), toneSeconds, 0.15);
    EXPECT_GT(sound.peak(), 3000);
}

INSTANTIATE_TEST_SUITE_P(AbsoluteAndRelative, ChineseNameTest, ::testing::Bool());

TEST_F(GstMediaPlayerTest, PositionMovesWhilePlayingAndStaysAtTheEnd) {
    // Real time is needed here: at decoding speed the position would not move with the clock.
    GstMediaPlayer player(captureSink(raw, true));
    player.FileName = ansiPath(tone("tone.wav"));
    player.Open();
    EXPECT_EQ(player.Position(), 0);
    player.Play();
    ASSERT_TRUE(waitFor([&] { return player.Position() > 0; }));
    const std::int32_t early = player.Position();
    std::this_thread::sleep_for(600ms);
    const std::int32_t later = player.Position();
    // Positions are in milliseconds. Half of the 600 ms slept is enough, so a slow machine or a
    // coarse position does not fail the test.
    EXPECT_GE(later - early, 300);

    // Waits for 0.95 s of capture, then half a second more, so that the end has been passed before
    // two readings are compared.
    ASSERT_TRUE(waitFor([&] { return RawSound(raw).seconds() >= toneSeconds - 0.05; }));
    std::this_thread::sleep_for(500ms);
    const std::int32_t end = player.Position();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(player.Position(), end);
    EXPECT_NEAR(end, toneSeconds * 1000, 100);
}

TEST_F(GstMediaPlayerTest, CloseStopsTheSoundAtOnce) {
    GstMediaPlayer player(captureSink(raw, true));
    player.FileName = ansiPath(tone("long.wav", longToneSeconds));
    player.Open();
    player.Play();
    ASSERT_TRUE(waitFor([&] { return RawSound(raw).seconds() >= 0.2; }));
    player.Close();
    EXPECT_EQ(player.Position(), 0);
    // Taken right after Close returns: a single byte written in the next 300 ms fails the test.
    const std::uintmax_t atClose = sizeOf(raw);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(sizeOf(raw), atClose);
    // The capture must stay under 2.5 s, which shows that the tone was cut off and not played out.
    EXPECT_LT(RawSound(raw).seconds(), longToneSeconds - 0.5);
}

TEST_F(GstMediaPlayerTest, OpenStopsTheSoundThatPlays) {
    GstMediaPlayer player(captureSink(raw, true));
    player.FileName = ansiPath(tone("long.wav", longToneSeconds));
    player.Open();
    player.Play();
    ASSERT_TRUE(waitFor([&] { return RawSound(raw).seconds() >= 0.2; }));

    // The new output starts the capture afresh; the old one must not go on.
    player.FileName = ansiPath(tone("tone.mp3"));
    player.Open();
    EXPECT_EQ(player.Position(), 0);
    // Open alone must play nothing, so the size and the position stay as they are until Play.
    const std::uintmax_t atOpen = sizeOf(raw);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(sizeOf(raw), atOpen);
    EXPECT_EQ(player.Position(), 0);

    player.Play();
    EXPECT_TRUE(waitFor([&] { return player.Position() > 0 && sizeOf(raw) > atOpen; }));
}

struct FailureCase {
    const char* label;
    const char* name;
    // Puts the bad file in place just before the test; it may find a leftover of an earlier run.
    std::function<void(const fs::path&)> make;
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.label;
}

void makeNothing(const fs::path&) {}

void makeFifo(const fs::path& p) {
    // mkfifo refuses a name that exists, so a leftover goes first.
    fs::remove(p);
    ASSERT_EQ(mkfifo(p.c_str(), 0644), 0) << std::strerror(errno);
}

// A unix socket's file, left behind by a server that has closed it.
void makeSocket(const fs::path& p) {
    fs::remove(p);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, as the path's closing zero must fit as well.
    ASSERT_LT(p.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, p.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Closed before bind's result is checked, so a failure leaks no descriptor. Closing does not
    // remove the file, which is what the case needs.
    close(fd);
    ASSERT_EQ(bound, 0) << std::strerror(errno);
}

void makeLinkToZero(const fs::path& p) {
    fs::remove(p);
    // The link has an ordinary sound file's name, so the refusal has to come from what it points
    // to.
    fs::create_symlink("/dev/zero", p);
}

// Comes to a FIFO as its writer, again and again, once Open has taken longer
// than any refusal could: a player that waits on the FIFO for a writer then
// fails the test instead of hanging it.
class FifoReleaser {
public:
    explicit FifoReleaser(const fs::path& fifo) : thread_([this, fifo] { run(fifo); }) {}
    // A thread that is still joinable when destroyed would end the program.
    ~FifoReleaser() { finish(); }
    FifoReleaser(const FifoReleaser&) = delete;
    FifoReleaser& operator=(const FifoReleaser&) = delete;

    // Stops it; whether it had to come as a writer.
    bool finish() {
        {
            // The lock is released before the join, since the thread needs it to wake and see the
            // flag.
            const std::lock_guard lock(mutex_);
            finished_ = true;
        }
        wake_.notify_all();
        // Lets the destructor call this again after the test has done so.
        if (thread_.joinable()) {
            thread_.join();
        }
        return released_;
    }

private:
    void run(const fs::path& fifo) {
        std::unique_lock lock(mutex_);
        // Waiting gives up the lock, so finish can set the flag at any moment; in the normal case
        // the thread ends here without touching the FIFO.
        if (wake_.wait_for(lock, 10s, [this] { return finished_; })) {
            return;
        }
        released_ = true;
        while (!wake_.wait_for(lock, 50ms, [this] { return finished_; })) {
            // Without a reader a non-blocking open for writing fails at once, so success means
            // that someone waits on the FIFO. Closing it again then gives that reader an end of
            // file.
            const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    bool released_ = false;
    // Declared last, so the mutex, the condition and the flags exist before the thread starts to
    // use them.
    std::thread thread_;
};

class OpenFailureTest : public GstMediaPlayerTest,
                        public ::testing::WithParamInterface<FailureCase> {};

TEST_P(OpenFailureTest, RaisesItsCauseAndLeavesNoDeviceOpen) {
    const FailureCase& c = GetParam();
    // An absolute name such as /dev/null replaces the folder when joined, so that case tests the
    // device itself.
    const fs::path path = sounds().dir() / c.name;
    c.make(path);
    const fs::path good = tone("tone.wav");
    GstMediaPlayer player(captureSink(raw, true));
    player.FileName = ansiPath(good);
    // GStreamer keeps a few descriptors of its own from its first pipeline on.
    player.Open();
    player.Close();
    // The count to return to, taken with the player closed again after one complete open.
    const std::size_t descriptors = openDescriptorCount();
    // /dev/null may be open already, as the test's standard input.
    const bool heldAlready = isOpen(path);
    // The good file is open again when the bad one is tried, so the failure must also close the
    // device before it.
    player.Open();
    ASSERT_TRUE(isOpen(good));

    player.FileName = ansiPath(path);
    std::optional<FifoReleaser> releaser;
    if (fs::is_fifo(path)) {
        releaser.emplace(path);
    }
    try {
        player.Open();
        ADD_FAILURE() << "Open did not fail";
    } catch (const EMCIDeviceError& e) {
        EXPECT_EQ(ansi::toUtf8(e.what()), c.message);
    }
    if (releaser) {
        // The releaser comes only after ten seconds, so having come at all means that Open was
        // blocked.
        EXPECT_FALSE(releaser->finish()) << "Open waited for a writer on the FIFO";
    }
    EXPECT_EQ(player.Position(), 0);
    // After the failure Play must do nothing, just as on a player that was never opened.
    player.Play();
    EXPECT_EQ(player.Position(), 0);
    EXPECT_FALSE(isOpen(good));
    EXPECT_EQ(isOpen(path), heldAlready);
    EXPECT_EQ(openDescriptorCount(), descriptors);
}

// The length is given because the data holds zero bytes, at the first of which a plain C string
// would end.
const std::string midi("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xff\x2f\0", 26);

INSTANTIATE_TEST_SUITE_P(
    Causes, OpenFailureTest,
    ::testing::Values(
        FailureCase{"Missing", "没有这个文件.wav", makeNothing, "找不到指定的文件"},
        FailureCase{"Directory", "一个目录.wav",
                    [](const fs::path& p) { fs::create_directories(p); },
                    "指定的路径是一个目录，不是声音文件"},
        FailureCase{"Fifo", "管道.wav", makeFifo, "指定的路径是一个命名管道，不是声音文件"},
        FailureCase{"Socket", "套接字.wav", makeSocket, "指定的路径是一个套接字，不是声音文件"},
        FailureCase{"NullDevice", "/dev/null", makeNothing, "指定的路径是一个设备，不是声音文件"},
        FailureCase{"LinkToZeroDevice", "设备.wav", makeLinkToZero,
                    "指定的路径是一个设备，不是声音文件"},
        FailureCase{"Empty", "空的.wav", [](const fs::path& p) { sounds().file(p.filename(), ""); },
                    "声音文件是空的"},
        FailureCase{"TextNamedMp3", "文字.mp3",
                    [](const fs::path& p) {
                        // The name says MP3 but the content is text, so the expected error rests
                        // on the content, not on the extension.
                        sounds().file(p.filename(), "这不是声音，只是几行文字。\n第二行。\n");
                    },
                    "无法识别的声音文件格式"},
        FailureCase{"MidiWithoutDecoder", "乐曲.mid",
                    [](const fs::path& p) { sounds().file(p.filename(), midi); },
                    "缺少解码器：audio/midi decoder"}),
    [](const ::testing::TestParamInfo<FailureCase>& c) { return std::string(c.param.label); });

TEST(GstMediaPlayerIdleTest, PositionReadsZeroBeforeAnyOpen) {
    GstMediaPlayer player;
    EXPECT_EQ(player.Position(), 0);
}

// The second Close follows a Play that had nothing to play; none of the calls may fail or move the
// position.
TEST(GstMediaPlayerIdleTest, CloseAndPlayWithoutADeviceDoNothing) {
    GstMediaPlayer player;
    player.Close();
    player.Play();
    player.Close();
    EXPECT_EQ(player.Position(), 0);
}

TEST(GstMediaPlayerIdleTest, GStreamerStartsAtTheFirstOpen) {
    // This style runs the test program anew for the child. A plain fork would inherit a GStreamer
    // that earlier tests had already started, and the check for a lazy start would fail.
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
                player.FileName = ansiPath(tone("tone.wav"));
                player.Open();
                lazy = lazy && gst_is_initialized();
            }
            std::exit(lazy ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
