#pragma once

#include "core/system/EnvironmentLookup.h"
#include "core/system/FileDescriptor.h"
#include "core/system/FileLock.h"
#include "core/system/ScheduleLock.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>

// One running program per schedule file.
//
// The program that serves a schedule holds its ScheduleLock, a lock on the
// schedule file itself and one in the user's state folder, which every start
// on that file meets, whatever its environment. For the starts of its own
// session it also holds a lock file in a folder that is its user's alone
// (the session's runtime folder, else the state folder) and listens on a
// socket beside it. The kernel drops the locks with the process however it
// ends, so a socket left behind by a program that was killed never stops a
// start; the next holder removes it and binds anew. A later start finds a
// lock taken, connects, asks for the window and waits for the holder's
// answer; one that cannot reach the holder's socket (a start from another
// environment, such as a login shell without the session's runtime folder)
// learns which process holds the schedule.
//
// No other user may enter the socket's folder, so nobody else can take its
// lock, hold the socket's name or reach the socket.
class SingleInstance {
public:
    enum class Outcome {
        // This process serves the schedule; socket() takes the requests,
        // unless handoverProblem() tells why there is none.
        Holder,
        // Another program serves it and answered the request to show its window.
        Shown,
        // Another program holds the lock and took the request but did not
        // answer in time: it is stopped or hung.
        NoAnswer,
        // Another program holds the lock, and no socket of it could be
        // reached in time: it serves another environment, or has not come as
        // far as listening.
        Unreachable,
        // Another program holds the lock; a quiet claim asked it nothing.
        Elsewhere,
    };

    // What a claim that finds the schedule held asks of its holder.
    enum class Ask {
        ToShow,  // to show its window, as a start from the menu does
        Nothing, // nothing: a start at login that finds the program running ends
    };

    // Claims `schedulePath` for this process, or hands over to its holder. A
    // holder may be between taking the lock and listening: the claim tries
    // again, taking the locks in case the holder has gone, until `patience`
    // has passed since the start. It never fails: what could not be set up
    // (no folder for the socket, no lock to take) it leaves out and tells of
    // in handoverProblem() and lock().problem().
    SingleInstance(const std::string& schedulePath, const EnvironmentLookup& getenv,
                   std::chrono::milliseconds patience = std::chrono::seconds(2),
                   Ask ask = Ask::ToShow);

    Outcome outcome() const { return outcome_; }

    // The holder's listening socket, non-blocking and not inherited by
    // programs started from here; -1 for every other outcome, and for a
    // holder whose socket could not be set up.
    int socket() const { return socket_ ? socket_->get() : -1; }

    // The process that holds the schedule, for every outcome but Holder; 0
    // where it cannot be told.
    pid_t holder() const { return holder_; }

    // The schedule's lock, which a holder keeps for as long as it lives.
    ScheduleLock& lock() { return lock_; }
    const ScheduleLock& lock() const { return lock_; }

    // Why a holder cannot be reached by later starts (no folder of this
    // user's alone for its socket, or no socket there), in a few English
    // words; empty when it can.
    const std::string& handoverProblem() const { return handoverProblem_; }

    // The folder of the socket, with its trailing "/": $XDG_RUNTIME_DIR/velmora/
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
    // Takes every lock, or none; false when another process holds one.
    bool takeLocks();

    ScheduleLock lock_;
    std::optional<FileDescriptor> guardFile_;
    std::optional<FileLock> guardLock_;
    std::optional<FileDescriptor> socket_;
    Outcome outcome_ = Outcome::NoAnswer;
    pid_t holder_ = 0;
    std::string handoverProblem_;
};
