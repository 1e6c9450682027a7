#include "playerclient/ProcessMediaPlayer.h"

#include "core/system/ExecutableDir.h"
#include "playerclient/PlayerProcess.h"
#include "playerclient/PlayerProgram.h"
#include "protocol/PlayerMessage.h"

#include <optional>
#include <system_error>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// GStreamer's set-up in a fresh child takes tens of milliseconds once its
// registry of plug-ins is built; building it, at a user's first chime or
// after an update, took over 8 s on a busy machine under the sanitizers.
constexpr auto startTimeout = 60s;
// Then the child waits 5 s for a file to be ready to play, and needs a
// little more for its checks of the file and its answer on a busy machine.
constexpr auto openTimeout = 5s + 3s;
// An answer comes within a millisecond; a "play" before it may hold it back
// by up to half a second while the sound starts.
constexpr auto answerTimeout = 2s;
// A sound whose position has not moved for this long is taken for stopped:
// its decoder or its output hangs, and its child does not say so.
constexpr auto stallTimeout = 10s;
// How long a child that has been told to go may take to exit by itself.
constexpr auto exitGrace = 50ms;
// How often children that were told to go are looked for.
constexpr auto reapPeriod = 10ms;

const std::string lost = "无法播放声音文件：播放程序意外结束";
const std::string startTimedOut = "无法播放声音文件：播放程序启动超时";
const std::string openTimedOut = "打开声音文件超时";

std::string line(std::string_view word) {
    return PlayerMessage{std::string(word), {}}.line();
}

// Made before the program runs, so that Close allocates nothing.
const std::string playRequest = line(PlayerMessage::Play);
const std::string positionRequest = line(PlayerMessage::Position);
const std::string closeRequest = line(PlayerMessage::Close);

} // namespace

ProcessMediaPlayer::ProcessMediaPlayer(std::string program, std::string audioSink)
    : program_(std::move(program)), audioSink_(std::move(audioSink)) {
    openTimer_.setSingleShot(true);
    answerTimer_.setSingleShot(true);
    QObject::connect(&openTimer_, &QTimer::timeout, [this] {
        failOpen(state_ == State::Starting ? Failure::StartTimedOut : Failure::OpenTimedOut);
    });
    // A child that does not tell its position in time hangs: the sound is over.
    QObject::connect(&answerTimer_, &QTimer::timeout, [this] { tearDown(Ending::Stopped); });
    QObject::connect(&reapTimer_, &QTimer::timeout, [this] { reapLeaving(); });
    leaving_.reserve(4);
}

ProcessMediaPlayer::~ProcessMediaPlayer() {
    Close();
    for (Leaving& l : leaving_) {
        l.child->finish(Clock::now());
    }
}

void ProcessMediaPlayer::Open() {
    Close();
    state_ = State::Starting;
    std::string why;
    if (!startChild(why)) {
        // Told from the event loop, as every answer is.
        QTimer::singleShot(0, &anchor_, [this, why] {
            if (state_ == State::Starting && !child_) {
                failOpen(Failure::Refused, why);
            }
        });
        return;
    }
    // Stored names are ANSI text; Linux file names are UTF-8. The child
    // reads the request once it has started; one that does not take it ends
    // its output, which fails the Open.
    child_->post(PlayerMessage{std::string(PlayerMessage::Open), ansi::toUtf8(FileName)}.line());
    answers_ = new QSocketNotifier(child_->output(), QSocketNotifier::Read, &anchor_);
    QObject::connect(answers_, &QSocketNotifier::activated, [this] { readAnswers(); });
    openTimer_.start(startTimeout);
}

bool ProcessMediaPlayer::startChild(std::string& why) {
    std::vector<std::string> argv;
    try {
        argv.push_back(program_.empty() ? playerProgram(executableDir()) : program_);
    } catch (const std::system_error& e) {
        why = "无法播放声音文件：找不到播放程序（" + std::string(e.what()) + "）";
        return false;
    }
    argv.push_back(std::to_string(getpid()));
    if (!audioSink_.empty()) {
        argv.push_back(audioSink_);
    }
    try {
        child_ = std::make_unique<PlayerProcess>(argv);
    } catch (const std::system_error& e) {
        why = "无法播放声音文件：无法启动播放程序 " + argv.front() + "：" + e.code().message();
        return false;
    }
    return true;
}

void ProcessMediaPlayer::dropAnswers() noexcept {
    if (answers_) {
        answers_->setEnabled(false);
        answers_->deleteLater();
        answers_ = nullptr;
    }
}

void ProcessMediaPlayer::Play() {
    lastMove_ = Clock::now();
    if (child_ && state_ == State::Open && !child_->post(playRequest)) {
        tearDown(Ending::Stopped);
    }
}

void ProcessMediaPlayer::Close() noexcept {
    tearDown(Ending::Closed);
}

std::int32_t ProcessMediaPlayer::Position() {
    if (child_ && state_ == State::Open && !asked_) {
        if (child_->post(positionRequest)) {
            asked_ = true;
            answerTimer_.start(answerTimeout);
        } else {
            tearDown(Ending::Stopped);
        }
    }
    return position_;
}

pid_t ProcessMediaPlayer::childPid() const {
    return child_ ? child_->pid() : -1;
}

void ProcessMediaPlayer::readAnswers() {
    const bool more = child_->readAvailable();
    while (child_) {
        const PlayerProcess::Next next = child_->nextMessage();
        if (next.kind == PlayerProcess::Next::Kind::NoLine) {
            break;
        }
        if (next.kind == PlayerProcess::Next::Kind::NotAMessage) {
            // Nonsense: the child cannot be trusted to play on.
            childLost();
            return;
        }
        heard(next.message);
    }
    if (!more && child_) {
        // Gone before it said why.
        childLost();
    }
}

void ProcessMediaPlayer::childLost() {
    state_ == State::Open ? tearDown(Ending::Stopped) : failOpen(Failure::Lost);
}

void ProcessMediaPlayer::heard(const PlayerMessage& message) {
    const std::optional<std::int32_t> ms = message.milliseconds();
    if (state_ == State::Starting) {
        if (message.word == PlayerMessage::Failed) {
            failOpen(Failure::Refused, message.argument);
        } else if (message.word == PlayerMessage::Started) {
            // From here on the Open has its own bound.
            state_ = State::Opening;
            openTimer_.start(openTimeout);
        } else {
            failOpen(Failure::Lost);
        }
        return;
    }
    if (state_ == State::Opening) {
        if (message.word == PlayerMessage::Failed) {
            failOpen(Failure::Refused, message.argument);
        } else if (message.word == PlayerMessage::Ready && ms) {
            openTimer_.stop();
            state_ = State::Open;
            duration_ = *ms;
            if (listener()) {
                listener()->opened();
            }
        } else {
            failOpen(Failure::Lost);
        }
        return;
    }
    if (message.word == PlayerMessage::At && ms) {
        asked_ = false;
        answerTimer_.stop();
        const auto now = Clock::now();
        if (*ms != position_) {
            position_ = *ms;
            lastMove_ = now;
        } else if (now - lastMove_ >= stallTimeout) {
            tearDown(Ending::Stopped);
        }
    } else if (message.word == PlayerMessage::Ended && ms) {
        position_ = *ms;
        tearDown(Ending::Stopped);
    } else {
        tearDown(Ending::Stopped);
    }
}

void ProcessMediaPlayer::tearDown(Ending ending) noexcept {
    openTimer_.stop();
    answerTimer_.stop();
    dropAnswers();
    if (child_) {
        if (ending == Ending::Closed) {
            child_->post(closeRequest);
        }
        letGo(std::move(child_), ending == Ending::Hung ? 0ms : exitGrace);
    }
    state_ = State::Over;
    asked_ = false;
    if (ending != Ending::Stopped) {
        position_ = 0;
        duration_ = 0;
    }
}

void ProcessMediaPlayer::failOpen(Failure failure, const std::string& refusal) {
    const bool hung = failure == Failure::StartTimedOut || failure == Failure::OpenTimedOut;
    const std::string& utf8 = failure == Failure::Refused         ? refusal
                              : failure == Failure::Lost          ? lost
                              : failure == Failure::StartTimedOut ? startTimedOut
                                                                  : openTimedOut;
    tearDown(hung ? Ending::Hung : Ending::Failed);
    if (listener()) {
        listener()->openFailed(EMCIDeviceError::fromUtf8(utf8));
    }
}

void ProcessMediaPlayer::letGo(std::unique_ptr<PlayerProcess> child,
                               std::chrono::milliseconds grace) noexcept {
    if (child->release(grace == 0ms)) {
        return;
    }
    try {
        leaving_.push_back({std::move(child), Clock::now() + grace});
    } catch (...) {
        // No room to keep it: killed now, and reaped as the kill takes.
        child->finish(Clock::now());
        return;
    }
    if (!reapTimer_.isActive()) {
        reapTimer_.start(reapPeriod);
    }
}

void ProcessMediaPlayer::reapLeaving() noexcept {
    const auto now = Clock::now();
    std::erase_if(leaving_, [now](Leaving& l) { return l.child->release(now >= l.killAt); });
    if (leaving_.empty()) {
        reapTimer_.stop();
    }
}
