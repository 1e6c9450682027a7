#pragma once

#include "engine/MediaPlayer.h"
#include "tests/support/SpinUntil.h"

#include <optional>
#include <string>
#include <vector>

// Hears a player's answers for a test, and waits for them on the event loop.
class PlayerAnswers final : public MediaPlayer::Listener {
public:
    explicit PlayerAnswers(MediaPlayer& player) : player_(player) { player_.setListener(this); }
    ~PlayerAnswers() { player_.setListener(nullptr); }
    PlayerAnswers(const PlayerAnswers&) = delete;
    PlayerAnswers& operator=(const PlayerAnswers&) = delete;

    // Opens `file` and waits for the answer: "" when it is ready, the
    // message (UTF-8) when it failed, none when no answer came in `ms`.
    std::optional<std::string> open(const AnsiString& file, int ms = 60'000) {
        const std::size_t before = heard_.size();
        player_.FileName = file;
        player_.Open();
        spinUntil([&] { return heard_.size() > before; }, ms);
        if (heard_.size() == before) {
            return std::nullopt;
        }
        return heard_.back();
    }

    // Every answer so far: "" for ready, a failure's message otherwise.
    const std::vector<std::string>& heard() const { return heard_; }

    void opened() override { heard_.emplace_back(); }
    void openFailed(const EMCIDeviceError& error) override {
        heard_.push_back(ansi::toUtf8(AnsiString::ofBytes(error.what())));
    }

private:
    MediaPlayer& player_;
    std::vector<std::string> heard_;
};
