#include "engine/ProcessMediaPlayer.h"

#include "core/ExecutableDir.h"
#include "engine/EMCIDeviceError.h"
#include "engine/PlayerMessage.h"
#include "engine/PlayerProcess.h"
#include "engine/PlayerProgram.h"

#include <chrono>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The child waits 5 s for a file to be ready to play; its own start, with
// GStreamer's, may take a few seconds more on a busy machine.
constexpr auto openTimeout = 5s + 3s;
// An answer comes within a millisecond; a "play" before it may hold it back
// by up to half a second while the sound starts.
constexpr auto answerTimeout = 2s;
// How long a child that has been told to go may take to exit by itself.
constexpr auto exitTimeout = 50ms;

const std::string lost = "无法播放声音文件：播放程序意外结束";
const std::string timedOut = "打开声音文件超时";

[[noreturn]] void fail(const std::string& utf8) {
    throw EMCIDeviceError::fromUtf8(utf8);
}

std::string line(std::string_view word) {
    return PlayerMessage{std::string(word), {}}.line();
}

// Made before the program runs, so that Close allocates nothing.
const std::string playRequest = line(PlayerMessage::Play);
const std::string positionRequest = line(PlayerMessage::Position);
const std::string closeRequest = line(PlayerMessage::Close);

} // namespace

ProcessMediaPlayer::ProcessMediaPlayer(std::string program, std::string audioSink)
    : program_(std::move(program)), audioSink_(std::move(audioSink)) {}

ProcessMediaPlayer::~ProcessMediaPlayer() {
    Close();
}

void ProcessMediaPlayer::Open() {
    Close();
    std::vector<std::string> argv{program(), std::to_string(getpid())};
    if (!audioSink_.empty()) {
        argv.push_back(audioSink_);
    }
    std::unique_ptr<PlayerProcess> child;
    try {
        child = std::make_unique<PlayerProcess>(argv);
    } catch (const std::system_error& e) {
        fail("无法播放声音文件：无法启动播放程序 " + argv.front() + "：" + e.code().message());
    }
    // Stored names are ANSI text; Linux file names are UTF-8.
    const PlayerMessage request{std::string(PlayerMessage::Open), ansi::toUtf8(FileName)};
    const auto deadline = Clock::now() + openTimeout;
    std::optional<PlayerMessage> answer;
    if (child->send(request.line(), deadline)) {
        answer = child->receive(deadline);
    }
    if (answer && answer->word == PlayerMessage::Failed) {
        child->finish(Clock::now() + exitTimeout);
        fail(answer->argument);
    }
    const std::optional<std::int32_t> length =
        answer && answer->word == PlayerMessage::Ready ? answer->milliseconds() : std::nullopt;
    if (!length) {
        const bool late = !answer && Clock::now() >= deadline;
        child.reset();
        fail(late ? timedOut : lost);
    }
    child_ = std::move(child);
    open_ = true;
    duration_ = *length;
}

void ProcessMediaPlayer::Play() {
    if (child_ && !child_->send(playRequest, Clock::now() + answerTimeout)) {
        child_.reset();
    }
}

void ProcessMediaPlayer::Close() noexcept {
    if (child_) {
        child_->send(closeRequest, Clock::now() + exitTimeout);
        child_->finish(Clock::now() + exitTimeout);
        child_.reset();
    }
    open_ = false;
    position_ = 0;
    duration_ = 0;
}

std::int32_t ProcessMediaPlayer::Position() {
    if (!child_) {
        return open_ ? position_ : 0;
    }
    const auto deadline = Clock::now() + answerTimeout;
    // A child that has exited may still have told the end before it went.
    child_->send(positionRequest, deadline);
    const std::optional<PlayerMessage> answer = child_->receive(deadline);
    const std::optional<std::int32_t> at = answer ? answer->milliseconds() : std::nullopt;
    if (at && answer->word == PlayerMessage::At) {
        position_ = *at;
        return position_;
    }
    if (at && answer->word == PlayerMessage::Ended) {
        position_ = *at;
        child_->finish(Clock::now() + exitTimeout);
    }
    // Ended, gone, hung or talking nonsense: the sound has stopped. The
    // child is killed if it still runs, and reaped.
    child_.reset();
    return position_;
}

pid_t ProcessMediaPlayer::childPid() const {
    return child_ ? child_->pid() : -1;
}

std::string ProcessMediaPlayer::program() const {
    if (!program_.empty()) {
        return program_;
    }
    try {
        return playerProgram(executableDir());
    } catch (const std::system_error& e) {
        fail("无法播放声音文件：找不到播放程序（" + std::string(e.what()) + "）");
    }
}
