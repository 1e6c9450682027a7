/*
 * Checks the text form in which player messages travel, and the reader that cuts such lines out of
 * a file descriptor. The message tests need only strings: they write a message as a line, or parse
 * one back. The reader tests feed a non-blocking pipe by hand, so fill() meets just what the test
 * has put there so far.
 */
#include "protocol/PlayerMessage.h"
#include "protocol/LineReader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

TEST(PlayerMessageTest, EveryByteButNulGoesThereAndBack) {
    std::string bytes;
    for (int b = 1; b < 256; ++b) {
        bytes += static_cast<char>(b);
    }
    const PlayerMessage message{"open", bytes};
    const std::string line = message.line();
    ASSERT_EQ(line.back(), '\n');
    const std::string text = line.substr(0, line.size() - 1);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Position 5 lies just past "open ", so the search skips the space between word and argument
    // and finds only one left unescaped inside it.
    EXPECT_EQ(text.find(' ', 5), std::string::npos) << "a space inside the argument";
    const auto back = PlayerMessage::parse(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->word, "open");
    EXPECT_EQ(back->argument, bytes);
}

TEST(PlayerMessageTest, WritesUtf8AndPrintableBytesAsTheyAre) {
    EXPECT_EQ((PlayerMessage{"failed", "找不到指定的文件"}.line()), "failed 找不到指定的文件\n");
    EXPECT_EQ((PlayerMessage{"open", "/a b/100%\t.wav"}.line()), "open /a%20b/100%25%09.wav\n");
    EXPECT_EQ((PlayerMessage{"play", ""}.line()), "play\n");
    EXPECT_EQ(PlayerMessage::milliseconds("at", 1234).line(), "at 1234\n");
}

TEST(PlayerMessageTest, ReadsEscapesInEitherCase) {
    const auto message = PlayerMessage::parse("open %e9%93%83 %3F");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->argument, "铃 ?");
}

TEST(PlayerMessageTest, RefusesWhatIsNotAMessage) {
    // In turn: nothing at all, an empty word before the space, an escape without digits, one with
    // a single digit, one with a digit that is not hexadecimal, and a percent sign followed by
    // another.
    for (const char* line : {"", " ready 10", "open a%", "open a%4", "open a%G0", "open %%41"}) {
        EXPECT_FALSE(PlayerMessage::parse(line)) << line;
    }
}

TEST(PlayerMessageTest, MillisecondsAreWholeNumbersFromZeroUp) {
    EXPECT_EQ((PlayerMessage{"at", "0"}.milliseconds()), 0);
    EXPECT_EQ((PlayerMessage{"at", "2147483647"}.milliseconds()), 2147483647);
    // 2147483647 is the largest signed 32-bit number, so 2147483648 is refused for its size and
    // the others for their form.
    for (const char* text : {"", "-1", "+1", "1.5", "12a", "2147483648", " 1"}) {
        EXPECT_FALSE((PlayerMessage{"at", text}.milliseconds())) << text;
    }
}

// A pipe that the test writes to, read by a LineReader.
class LineReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe2(fds_, O_CLOEXEC | O_NONBLOCK), 0); }
    void TearDown() override {
        close(fds_[0]);
        if (fds_[1] >= 0) {
            close(fds_[1]);
        }
    }
    void put(const std::string& text) {
        ASSERT_EQ(write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void endInput() {
        close(fds_[1]);
        // Tells TearDown() that this end is closed already, so that it does not close the same
        // number twice.
        fds_[1] = -1;
    }

    int fds_[2] = {-1, -1};
};

TEST_F(LineReaderTest, TakesWholeLinesAsTheyComplete) {
    LineReader reader(fds_[0]);
    EXPECT_TRUE(reader.fill()) << "nothing to read yet is no end";
    EXPECT_FALSE(reader.take());
    put("ready 10");
    EXPECT_TRUE(reader.fill());
    EXPECT_FALSE(reader.take());
    // The pieces join up: the "ready 10" kept from before and "00\n" make "ready 1000", while the
    // last "at" waits for its newline.
    put("00\nat 5\nat");
    EXPECT_TRUE(reader.fill());
    EXPECT_EQ(reader.take(), "ready 1000");
    EXPECT_EQ(reader.take(), "at 5");
    EXPECT_FALSE(reader.take());
    put(" 6\n");
    endInput();
    // The first fill() still finds the bytes left in the pipe, and the second meets the end. The
    // completed line can be taken even after that.
    EXPECT_TRUE(reader.fill());
    EXPECT_FALSE(reader.fill());
    EXPECT_EQ(reader.take(), "at 6");
    EXPECT_FALSE(reader.take());
}

TEST_F(LineReaderTest, ALineLongerThanTheMostEndsTheInput) {
    LineReader reader(fds_[0]);
    const std::string chunk(4096, 'x');
    bool ended = false;
    // n counts the bytes put before this pass, so the last pass can start at MaxLine at most and
    // goes beyond it. Calling fill() after each chunk makes room in the pipe for the next.
    for (std::size_t n = 0; n <= LineReader::MaxLine && !ended; n += chunk.size()) {
        put(chunk);
        ended = !reader.fill();
    }
    EXPECT_TRUE(ended);
    EXPECT_FALSE(reader.take());
}

} // namespace
