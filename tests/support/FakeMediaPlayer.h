#pragma once

#include "engine/MediaPlayer.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A player that records what it is asked to do. Its position, and whether
// it tells the end of a sound itself, are set by the test. An Open is
// answered at once, from inside the call, unless the test holds the answers
// back and gives them itself with answer(); an Open of a name in `missing`
// fails as a real one would, and one of a name in `refused` fails with the
// message given there (UTF-8).
class FakeMediaPlayer final : public MediaPlayer {
public:
    void Open() override {
        calls.push_back("Open " + FileName.bytes());
        overFlag = false;
        waiting = true;
        if (!holdAnswers) {
            answer();
        }
    }
    void Play() override { calls.push_back("Play"); }
    void Close() noexcept override {
        calls.push_back("Close");
        overFlag = true;
        waiting = false;
    }
    std::int32_t Position() override { return position; }
    bool tellsItsEnd() const override { return tellsEnd; }
    bool over() const override { return overFlag; }

    // Answers the Open that waits: ready, or failed for a missing name.
    void answer() {
        if (!waiting) {
            return;
        }
        waiting = false;
        std::optional<std::string> why;
        if (std::find(missing.begin(), missing.end(), FileName.bytes()) != missing.end()) {
            why = "找不到指定的文件";
        } else if (const auto r = refused.find(FileName.bytes()); r != refused.end()) {
            why = r->second;
        }
        if (why) {
            overFlag = true;
            if (listener()) {
                listener()->openFailed(EMCIDeviceError::fromUtf8(*why));
            }
            return;
        }
        if (listener()) {
            listener()->opened();
        }
    }

    std::int32_t position = 0;
    // Whether the end is left to over() alone.
    bool tellsEnd = false;
    bool overFlag = false;
    bool holdAnswers = false;
    bool waiting = false;
    std::vector<std::string> missing;
    std::map<std::string, std::string> refused;
    std::vector<std::string> calls;
};
