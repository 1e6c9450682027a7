#pragma once

#include "engine/MediaPlayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

class PlayerProcess;

// The ring-tone player of the program: each opened file plays in a player
// process of its own (velmora-player, a child process that runs GStreamer),
// so that the program never loads a media framework or a decoder, a decoder
// that crashes takes only its own process with it, and all the memory of a
// sound returns once it is over. The child is asked and answers in the lines
// of PlayerMessage.
//
// Every wait is bounded. Open waits for the child as long as the child
// itself waits for the file, and a little more, then kills it. Play does not
// wait. Position is one question and its answer, and a child that gives none
// in time is killed. A child that has gone (it crashed, was killed, hung, or
// exited early) leaves a stopped sound: the position stays at the last one
// heard. One that goes during Open fails the Open. Children are always reaped.
class ProcessMediaPlayer final : public MediaPlayer {
public:
    // program: the player program; empty for velmora-player found beside the
    // executable or in the install's folder (playerProgram). audioSink: a
    // GStreamer description of the output for the child, such as
    // "fakesink sync=true"; empty for the desktop's automatic choice, which
    // must find a real device.
    explicit ProcessMediaPlayer(std::string program = {}, std::string audioSink = {});
    // Closes any open device.
    ~ProcessMediaPlayer() override;
    ProcessMediaPlayer(const ProcessMediaPlayer&) = delete;
    ProcessMediaPlayer& operator=(const ProcessMediaPlayer&) = delete;

    void Open() override;
    void Play() override;
    void Close() noexcept override;
    // While no device is open the position reads 0.
    std::int32_t Position() override;

    // The open sound's length in milliseconds, as its child found it; 0
    // while no device is open or when it is not known.
    std::int32_t duration() const { return duration_; }
    // The child that plays the open sound; -1 while none runs: no device is
    // open, the sound has ended, or its child has gone.
    pid_t childPid() const;

private:
    std::string program() const;

    std::string program_;
    std::string audioSink_;
    std::unique_ptr<PlayerProcess> child_;
    bool open_ = false;
    std::int32_t position_ = 0;
    std::int32_t duration_ = 0;
};
