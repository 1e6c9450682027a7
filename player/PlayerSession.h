#pragma once

#include "player/GstMediaPlayer.h"
#include "protocol/LineReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The player process's work: GStreamer set up, then one sound opened, played
// and watched at the program's requests, read from one descriptor and
// answered on another in the lines of PlayerMessage. The requests are served
// one at a time, in order: an answer to "position" comes after any "play"
// before it has started the sound.
class PlayerSession {
public:
    // in, out: the program's requests and the answers (the process's
    // standard input and output). audioSink: as GstMediaPlayer takes it.
    PlayerSession(int in, int out, std::string audioSink);

    // Sets GStreamer up and says so, then serves the requests until the
    // sound is closed, it ends, or the input ends; returns the process's
    // exit code: 0 for those, 1 when GStreamer or the file did not open, 2
    // for a request that is not one.
    int run();

private:
    enum class Step { Go, Stop, Wrong };

    std::optional<int> setUp();
    std::optional<int> open();
    Step playing();
    Step serve(const std::string& line);
    bool answer(std::string_view word, std::int32_t ms);

    int in_;
    int out_;
    LineReader requests_;
    bool inputEnded_ = false;
    GstMediaPlayer player_;
};
