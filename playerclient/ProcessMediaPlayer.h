#pragma once

#include "engine/MediaPlayer.h"

#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

struct PlayerMessage;
class PlayerProcess;

// The ring-tone player of the program: each opened file plays in a player
// process of its own (velmora-player, a child process that runs GStreamer),
// so that the program never loads a media framework or a decoder, a decoder
// that crashes takes only its own process with it, and all the memory of a
// sound returns once it is over. The child is asked and answers in the lines
// of PlayerMessage.
//
// Nothing here waits on the child: its answers arrive through the event
// loop. A child first sets up GStreamer, which on a cold start scans every
// plug-in and on a busy machine takes a while; only then is its Open bounded
// by as long as the child itself waits for the file, and a little more. A
// set-up that does not end within a far longer bound, or an Open not
// answered within its own, fails and the child is killed; a position asked
// for and not told within a bound means a hung child, which is killed. A child that has gone (it
// crashed, was killed, hung, or exited early) leaves a stopped sound: the position stays at the
// last one heard. One that goes during Open fails the Open. Children that are done are told to go,
// given a moment, then killed, and always reaped.
class ProcessMediaPlayer final : public MediaPlayer {
public:
    // program: the player program; empty for velmora-player found beside the
    // executable or in the install's folder (playerProgram). audioSink: a
    // GStreamer description of the output for the child, such as
    // "fakesink sync=true"; empty for the desktop's automatic choice, which
    // must find a real device.
    explicit ProcessMediaPlayer(std::string program = {}, std::string audioSink = {});
    // Closes any open device; children still going are killed and reaped.
    ~ProcessMediaPlayer() override;
    ProcessMediaPlayer(const ProcessMediaPlayer&) = delete;
    ProcessMediaPlayer& operator=(const ProcessMediaPlayer&) = delete;

    void Open() override;
    void Play() override;
    void Close() noexcept override;
    // While no device is open the position reads 0.
    std::int32_t Position() override;
    // The child tells the end of the sound; a sound whose position has not
    // moved for ten seconds is given up.
    bool tellsItsEnd() const override { return true; }
    bool over() const override { return state_ == State::Over; }

    // The open sound's length in milliseconds, as its child found it; 0
    // while no device is open or when it is not known.
    std::int32_t duration() const { return duration_; }
    // The child that opens or plays the sound; -1 while none does: no
    // device is open, the sound has ended, or its child has gone.
    pid_t childPid() const;
    // Whether every child that was done has been reaped.
    bool allReaped() const { return leaving_.empty(); }

private:
    // Starting: the child sets up GStreamer; Opening: it opens the file.
    enum class State { Over, Starting, Opening, Open };
    // Why an Open fails: the child refused it or could not start (with a
    // message), went or talked nonsense, or took too long.
    enum class Failure { Refused, Lost, StartTimedOut, OpenTimedOut };
    // How the open sound or the Open under way ends. Closed: the program
    // closes it, and its child is told to go. Stopped: the sound is over, or
    // its child went, misbehaved or stopped answering; the position stays
    // at the last one heard. Failed: the Open failed. Hung: the Open took
    // too long, and its child is killed at once. Every other child is given
    // a moment to exit.
    enum class Ending { Closed, Stopped, Failed, Hung };
    struct Leaving {
        std::unique_ptr<PlayerProcess> child;
        std::chrono::steady_clock::time_point killAt;
    };

    // Starts a child; false with `why` set if it cannot start.
    bool startChild(std::string& why);
    void readAnswers();
    // The child's answers are no longer read.
    void dropAnswers() noexcept;
    void heard(const PlayerMessage& message);
    // The child went or talked nonsense: an open sound is over, an Open fails.
    void childLost();
    // Ends the open sound or the Open under way: nothing opens or plays,
    // and its child, if any, is let go.
    void tearDown(Ending ending) noexcept;
    // Fails the Open; `refusal` is the message of a refused one (UTF-8).
    void failOpen(Failure failure, const std::string& refusal = {});
    // Tells the child to go and reaps it later, killing it if it stays.
    void letGo(std::unique_ptr<PlayerProcess> child, std::chrono::milliseconds grace) noexcept;
    void reapLeaving() noexcept;

    std::string program_;
    std::string audioSink_;
    // Parent of the watches of children's answers: a watch dropped while its
    // own signal is delivered goes once the event loop is back, or with this.
    QObject anchor_;
    std::unique_ptr<PlayerProcess> child_;
    QSocketNotifier* answers_ = nullptr;
    QTimer openTimer_;
    QTimer answerTimer_;
    QTimer reapTimer_;
    std::vector<Leaving> leaving_;
    State state_ = State::Over;
    bool asked_ = false;
    // When the position last moved, or the sound was asked to play.
    std::chrono::steady_clock::time_point lastMove_;
    std::int32_t position_ = 0;
    std::int32_t duration_ = 0;
};
