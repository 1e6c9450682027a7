#pragma once

#include "engine/EMCIDeviceError.h"
#include "engine/MediaPlayer.h"

#include <string>
#include <vector>

// A player that records what it is asked to do. Its position is set by the
// test; an Open of a name in `missing` fails as a real one would.
class FakeMediaPlayer final : public MediaPlayer {
public:
    void Open() override {
        calls.push_back("Open " + FileName);
        for (const auto& m : missing) {
            if (m == FileName) {
                throw EMCIDeviceError(ansi::fromUtf8("找不到指定的文件"));
            }
        }
    }
    void Play() override { calls.push_back("Play"); }
    void Close() noexcept override { calls.push_back("Close"); }
    std::int32_t Position() override { return position; }

    std::int32_t position = 0;
    std::vector<std::string> missing;
    std::vector<std::string> calls;
};
