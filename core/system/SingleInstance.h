#pragma once

#include "core/system/EnvironmentLookup.h"
#include "core/system/FileDescriptor.h"

#include <chrono>
#include <optional>
#include <string>

// One running program per schedule file.
//
// The program that serves a schedule holds an exclusive lock (flock) on a
// lock file in a folder that is its user's alone, and listens on a socket
// beside it for later starts. The lock is the guard: the kernel drops it with
// the process however it ends, so a socket left behind by a program that was
// killed never stops a start; the next holder removes it and binds anew. A
// later start on the same file finds the lock taken, connects, asks for the
// window and waits for the holder's answer.
//
// No other user may enter the folder, so nobody else can take the lock, hold
// the socket's name or reach the socket.
class SingleInstance {
public:
    enum class Outcome {
        // This process serves the schedule; socket() takes the requests.
        Holder,
        // Another program serves it and answered the request to show its window.
        Shown,
        // Another program holds the lock but did not answer in time: it is
        // stopped, hung, or has not come as far as listening.
        NoAnswer,
    };

    // Claims `schedulePath` for this process in the folder that folderFor()
    // names, or hands over to its holder. A holder may be between taking the
    // lock and listening: the claim tries again, taking the lock in case the
    // holder has gone, until `patience` has passed since the start. Throws
    // std::system_error when the folder cannot be used.
    SingleInstance(const std::string& schedulePath, const EnvironmentLookup& getenv,
                   std::chrono::milliseconds patience = std::chrono::seconds(2));

    Outcome outcome() const { return outcome_; }

    // The holder's listening socket, non-blocking and not inherited by
    // programs started from here; -1 for every other outcome.
    int socket() const { return socket_ ? socket_->get() : -1; }

    // The folder of the guard, with its trailing "/": $XDG_RUNTIME_DIR/velmora/
    // when XDG_RUNTIME_DIR is an absolute path to a folder of this user that
    // nobody else may enter, else the user's state folder; empty when there
    // is neither. The claim makes it (0700) where it is missing, and uses it
    // only when it belongs to this user and nobody else may enter it.
    static std::string folderFor(const EnvironmentLookup& getenv);

    // The name of the schedule's lock file and socket in that folder, without
    // their ".lock" and ".socket": the FNV-1a 64 hash of the file's path with
    // its links resolved, in 16 hex digits. A file that does not exist yet
    // is named by its resolved folder.
    static std::string nameFor(const std::string& schedulePath);

    // The request a later start sends, and the holder's answer.
    static constexpr char ShowRequest = 'S';
    static constexpr char ShowAnswer = 'A';

private:
    std::optional<FileDescriptor> lock_;
    std::optional<FileDescriptor> socket_;
    Outcome outcome_ = Outcome::NoAnswer;
};
