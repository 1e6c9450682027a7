#include "player/PlayerSession.h"

#include "player/OpenFailure.h"
#include "protocol/DescriptorWait.h"
#include "protocol/LineWriter.h"
#include "protocol/PlayerMessage.h"

#include <cerrno>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace {

enum ExitCode { Done = 0, NotOpened = 1, WrongRequest = 2 };

} // namespace

PlayerSession::PlayerSession(int in, int out, std::string audioSink)
    : in_(in), out_(out), requests_(in), player_(std::move(audioSink)) {}

int PlayerSession::run() {
    if (const std::optional<int> code = setUp()) {
        return *code;
    }
    if (const std::optional<int> code = open()) {
        return *code;
    }
    Step step = Step::Go;
    while (step == Step::Go) {
        step = playing();
    }
    return step == Step::Wrong ? WrongRequest : Done;
}

// The program is told once GStreamer has started, before any request is
// read, so that it bounds the open apart from a start that takes long. No
// exit code once the program knows.
std::optional<int> PlayerSession::setUp() {
    try {
        GstMediaPlayer::start();
    } catch (const OpenFailure& e) {
        LineWriter(out_).write(PlayerMessage{std::string(PlayerMessage::Failed), e.what()}.line());
        return NotOpened;
    }
    if (!LineWriter(out_).write(PlayerMessage{std::string(PlayerMessage::Started), {}}.line())) {
        return Done;
    }
    return std::nullopt;
}

// The first request names the file; nothing else is served before it. No
// exit code once the file is open and the program knows it.
std::optional<int> PlayerSession::open() {
    std::optional<std::string> line = requests_.take();
    while (!line && !inputEnded_) {
        inputEnded_ =
            !waitForDescriptor(in_, POLLIN, std::chrono::steady_clock::time_point::max()) ||
            !requests_.fill();
        line = requests_.take();
    }
    if (!line) {
        return Done;
    }
    const std::optional<PlayerMessage> request = PlayerMessage::parse(*line);
    if (!request || request->word != PlayerMessage::Open) {
        return WrongRequest;
    }
    try {
        player_.Open(request->argument);
    } catch (const OpenFailure& e) {
        LineWriter(out_).write(PlayerMessage{std::string(PlayerMessage::Failed), e.what()}.line());
        return NotOpened;
    }
    if (!answer(PlayerMessage::Ready, player_.duration())) {
        return Done;
    }
    return std::nullopt;
}

// Serves the next request, or waits for one or for news from the pipeline.
PlayerSession::Step PlayerSession::playing() {
    if (const std::optional<std::string> line = requests_.take()) {
        return serve(*line);
    }
    if (inputEnded_) {
        return Step::Stop;
    }
    pollfd wanted[] = {{in_, POLLIN, 0}, {player_.busDescriptor(), POLLIN, 0}};
    if (poll(wanted, 2, -1) < 0) {
        return errno == EINTR ? Step::Go : Step::Stop;
    }
    if (wanted[1].revents != 0 && player_.ended()) {
        answer(PlayerMessage::Ended, player_.Position());
        return Step::Stop;
    }
    if (wanted[0].revents != 0) {
        inputEnded_ = !requests_.fill();
    }
    return Step::Go;
}

PlayerSession::Step PlayerSession::serve(const std::string& line) {
    const std::optional<PlayerMessage> request = PlayerMessage::parse(line);
    if (!request) {
        return Step::Wrong;
    }
    if (request->word == PlayerMessage::Play) {
        player_.Play();
        return Step::Go;
    }
    if (request->word == PlayerMessage::Position) {
        // The end is told instead, once, and the process then exits.
        const bool ended = player_.ended();
        const bool told =
            answer(ended ? PlayerMessage::Ended : PlayerMessage::At, player_.Position());
        return told && !ended ? Step::Go : Step::Stop;
    }
    if (request->word == PlayerMessage::Close) {
        return Step::Stop;
    }
    return Step::Wrong;
}

// False when the program no longer reads.
bool PlayerSession::answer(std::string_view word, std::int32_t ms) {
    return LineWriter(out_).write(PlayerMessage::milliseconds(word, ms).line());
}
