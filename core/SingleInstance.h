#pragma once

#include "core/FileDescriptor.h"

#include <chrono>
#include <string>

// One running program per schedule file.
//
// The program that serves a schedule holds a local socket in the abstract
// namespace, named after its user and the schedule file with every link
// resolved. Binding the name is the lock: the kernel drops the name with the
// process however it ends, and there is no file to clean up after a crash.
// A later start on the same file finds the name taken, connects, sends a
// one-byte request to show the window and leaves it to the running program.
class SingleInstance {
public:
    enum class Outcome {
        // This process serves the schedule; socket() takes the requests.
        Holder,
        // Another program of this user serves it and was asked to show its window.
        Shown,
        // The name is held by a process of another user; it is not obeyed.
        HeldByAnotherUser,
        // The name stayed bound without anyone taking requests.
        NoAnswer,
    };

    // Claims `schedulePath` for this process, or hands over to its holder.
    // A holder may be between binding and listening: a refused connection is
    // tried again, binding again in case the holder has gone, for as long as
    // `patience`.
    explicit SingleInstance(const std::string& schedulePath,
                            std::chrono::milliseconds patience = std::chrono::seconds(3));

    Outcome outcome() const { return outcome_; }

    // The holder's listening socket, readable while requests wait; -1 for
    // every other outcome. It is not inherited by programs started from here.
    int socket() const { return socket_.get(); }

    // For the holder: takes every waiting request and returns how many ask
    // for the window. Requests from other users are dropped unread.
    int takeShowRequests();

    // The socket's name for a schedule file, without the abstract
    // namespace's leading NUL: "velmora-UID-HASH", where HASH is the FNV-1a
    // 64 hash of the file's path with its links resolved, in 16 hex digits.
    // A file that does not exist yet is named by its resolved folder.
    static std::string nameFor(const std::string& schedulePath);

    // The request a later start sends, and the holder's answer.
    static constexpr char ShowRequest = 'S';
    static constexpr char ShowAnswer = 'A';

private:
    struct Claim {
        int socket;
        Outcome outcome;
    };
    explicit SingleInstance(Claim claim) : socket_(claim.socket), outcome_(claim.outcome) {}
    static Claim claim(const std::string& name, std::chrono::milliseconds patience);

    FileDescriptor socket_;
    Outcome outcome_;
};
