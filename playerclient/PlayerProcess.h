#pragma once

#include "core/system/FileDescriptor.h"
#include "protocol/LineReader.h"
#include "protocol/PlayerMessage.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The player program run as a child process, its standard input and output
// joined to this process by pipes, so that lines go each way; its standard
// error is this process's. Every wait here ends by a deadline, a write to a
// child that no longer reads fails without raising SIGPIPE, and the child
// is always reaped: by finish, or at the latest by the destructor.
class PlayerProcess {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // What nextMessage finds: no whole line read yet, a line that is no
    // message, or a message.
    struct Next {
        enum class Kind { NoLine, NotAMessage, Message };
        Kind kind;
        // The message, when kind is Message.
        PlayerMessage message;
    };

    // Starts the program at argv[0] with the arguments after it and this
    // process's environment; raises std::system_error if it cannot start.
    // The child gets no other descriptor of this process and no signal
    // handling of its own: every signal is unblocked and at its default.
    explicit PlayerProcess(const std::vector<std::string>& argv);
    // Kills the child if it still runs, and reaps it.
    ~PlayerProcess();
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    // The child's process id; -1 once it has been reaped.
    pid_t pid() const { return pid_; }

    // Writes a whole line; false if the child no longer reads or does not
    // take the line by the deadline.
    bool send(std::string_view line, Deadline deadline);
    // Writes a whole line without waiting: false if the child no longer
    // reads or its input has no room for the line.
    bool post(std::string_view line) { return send(line, Deadline::clock::now()); }
    // The child's next message; none if the deadline comes first, the
    // child's output has ended, or the line is not a message.
    std::optional<PlayerMessage> receive(Deadline deadline);
    // The child's standard output, for an event loop to watch.
    int output() const { return output_.get(); }
    // Takes what the child has written so far, without waiting; false once
    // its output has ended.
    bool readAvailable();
    // The next whole line read so far, taken as a message.
    Next nextMessage();

    // Ends the child's input, waits until the deadline for the child to
    // exit, kills it if it has not, and reaps it. Its wait status.
    int finish(Deadline deadline) noexcept;
    // Ends the child's input, kills the child if `kill`, and reaps it if it
    // has exited, without waiting; true once it is reaped.
    bool release(bool kill) noexcept;

private:
    pid_t pid_ = -1;
    FileDescriptor input_{-1};  // the child's standard input, written here
    FileDescriptor output_{-1}; // the child's standard output, read here
    LineReader reader_{-1};
    bool outputEnded_ = false;
};
