#include "playerclient/PlayerProcess.h"

#include "protocol/DescriptorWait.h"
#include "protocol/LineWriter.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

[[noreturn]] void raise(int error, const char* what) {
    throw std::system_error(error, std::generic_category(), what);
}

void closeBoth(const int (&pipe)[2]) {
    close(pipe[0]);
    close(pipe[1]);
}

} // namespace

PlayerProcess::PlayerProcess(const std::vector<std::string>& argv) {
    int toChild[2];
    int fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) {
        raise(errno, "pipe2");
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        const int error = errno;
        closeBoth(toChild);
        raise(error, "pipe2");
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int started = posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    if (started != 0) {
        pid_ = -1;
        close(toChild[1]);
        close(fromChild[0]);
        raise(started, argv.front().c_str());
    }
    input_ = toChild[1];
    output_ = fromChild[0];
    fcntl(input_, F_SETFL, O_NONBLOCK);
    fcntl(output_, F_SETFL, O_NONBLOCK);
    reader_ = LineReader(output_);
}

PlayerProcess::~PlayerProcess() {
    finish(Clock::now());
}

bool PlayerProcess::send(std::string_view line, Deadline deadline) {
    return input_ >= 0 && LineWriter(input_).write(line, deadline);
}

std::optional<PlayerMessage> PlayerProcess::receive(Deadline deadline) {
    for (;;) {
        if (const std::optional<std::string> line = reader_.take()) {
            return PlayerMessage::parse(*line);
        }
        if (outputEnded_ || output_ < 0 || !waitForDescriptor(output_, POLLIN, deadline)) {
            return std::nullopt;
        }
        outputEnded_ = !reader_.fill();
    }
}

bool PlayerProcess::readAvailable() {
    if (!outputEnded_ && output_ >= 0) {
        outputEnded_ = !reader_.fill();
    }
    return !outputEnded_;
}

std::optional<std::optional<PlayerMessage>> PlayerProcess::nextMessage() {
    std::optional<std::string> line = reader_.take();
    if (!line) {
        return std::nullopt;
    }
    return PlayerMessage::parse(*line);
}

bool PlayerProcess::release(bool killNow) noexcept {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
    if (pid_ >= 0 && killNow) {
        kill(pid_, SIGKILL);
    }
    int status = 0;
    pid_t reaped = 0;
    while (pid_ >= 0 && (reaped = waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (pid_ >= 0 && reaped == 0) {
        return false;
    }
    pid_ = -1;
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
    return true;
}

int PlayerProcess::finish(Deadline deadline) noexcept {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
    int status = 0;
    // A child that exits by itself does so within milliseconds: it is
    // looked for often at first, then less.
    auto pause = 100us;
    while (pid_ >= 0) {
        const pid_t reaped = waitpid(pid_, &status, WNOHANG);
        if (reaped == pid_ || (reaped < 0 && errno != EINTR)) {
            break;
        }
        if (reaped == 0 && Clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, 5ms);
    }
    pid_ = -1;
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
    return status;
}
