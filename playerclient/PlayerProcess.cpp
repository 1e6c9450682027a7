/*
 * Starts a child with a pipe to its input and another from its output, exchanges lines over them,
 * and reaps it. The constructor leaves this side's ends non-blocking, so waiting happens in
 * explicit polls rather than in reads and writes. Output gathers in reader_, from which receive
 * takes lines with a wait and nextMessage without one; readAvailable fills it for nextMessage. A
 * pid_ of -1 means there is nothing left to kill or reap, which lets finish and release be called
 * again.
 */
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
#include <utility>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Takes the error as a number because posix_spawn returns its error, while pipe2 leaves it in
// errno.
[[noreturn]] void raise(int error, const char* what) {
    throw std::system_error(error, std::generic_category(), what);
}

struct Pipe {
    FileDescriptor readEnd;
    FileDescriptor writeEnd;
};

// A pipe whose ends are closed on exec: a child gets only the ends it is
// given.
Pipe makePipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        raise(errno, "pipe2");
    }
    return {FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

} // namespace

PlayerProcess::PlayerProcess(const std::vector<std::string>& argv) {
    Pipe toChild = makePipe();
    Pipe fromChild = makePipe();
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild.readEnd.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild.writeEnd.get(), STDOUT_FILENO);
    // The actions run in the order added: closing from descriptor 3 up before the two dup2 calls
    // could close the pipe ends they copy.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Without these flags posix_spawn ignores the mask and the default set stored above.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int started = posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        pid_ = -1;
        raise(started, argv.front().c_str());
    }
    // Only the child keeps its ends, so that its output ends when it exits
    // and its input when this side closes it.
    toChild.readEnd.close();
    fromChild.writeEnd.close();
    input_ = std::move(toChild.writeEnd);
    output_ = std::move(fromChild.readEnd);
    // Each pipe end has its own status flags, so the child's standard input and output stay
    // blocking.
    fcntl(input_.get(), F_SETFL, O_NONBLOCK);
    fcntl(output_.get(), F_SETFL, O_NONBLOCK);
    reader_ = LineReader(output_.get());
}

PlayerProcess::~PlayerProcess() {
    finish(Clock::now());
}

bool PlayerProcess::send(std::string_view line, Deadline deadline) {
    return input_ && LineWriter(input_.get()).write(line, deadline);
}

// Lines already read are taken before the end of output is looked at, so a child's last words
// still arrive after it exits.
std::optional<PlayerMessage> PlayerProcess::receive(Deadline deadline) {
    for (;;) {
        if (const std::optional<std::string> line = reader_.take()) {
            return PlayerMessage::parse(*line);
        }
        if (outputEnded_ || !output_ || !waitForDescriptor(output_.get(), POLLIN, deadline)) {
            return std::nullopt;
        }
        outputEnded_ = !reader_.fill();
    }
}

bool PlayerProcess::readAvailable() {
    if (!outputEnded_ && output_) {
        outputEnded_ = !reader_.fill();
    }
    return !outputEnded_;
}

PlayerProcess::Next PlayerProcess::nextMessage() {
    const std::optional<std::string> line = reader_.take();
    if (!line) {
        return {Next::Kind::NoLine, {}};
    }
    std::optional<PlayerMessage> message = PlayerMessage::parse(*line);
    if (!message) {
        return {Next::Kind::NotAMessage, {}};
    }
    return {Next::Kind::Message, std::move(*message)};
}

// False means the child has not been reaped yet, even if just killed: pid_ is kept, and the caller
// has to call again.
bool PlayerProcess::release(bool killNow) noexcept {
    input_.close();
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
    // Reached too when waitpid fails with anything but EINTR, since there is then no child left to
    // wait for.
    pid_ = -1;
    output_.close();
    return true;
}

int PlayerProcess::finish(Deadline deadline) noexcept {
    input_.close();
    int status = 0;
    // A child that exits by itself does so within milliseconds: it is
    // looked for often at first, then less.
    auto pause = 100us;
    while (pid_ >= 0) {
        const pid_t reaped = waitpid(pid_, &status, WNOHANG);
        if (reaped == pid_ || (reaped < 0 && errno != EINTR)) {
            break;
        }
        // A deadline already past kills a running child on the first pass, without a sleep.
        if (reaped == 0 && Clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(pause);
        // The pauses run 100, 200, 400 up to 3200 microseconds, then stay at 5 ms, so the deadline
        // is overrun by about one pause at most.
        pause = std::min<std::chrono::microseconds>(pause * 2, 5ms);
    }
    pid_ = -1;
    output_.close();
    // Stays 0 if the child had been reaped before the call.
    return status;
}
