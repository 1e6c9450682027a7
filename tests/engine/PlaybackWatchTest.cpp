// The watch trusts a starting sound: after a firing its playback counts as
// playing until the position has moved once or the player says the sound
// is over; only then does an unchanged reading mean the end. What the window
// shows is changed only when the state changes.
#include "tests/engine/TickFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PlaybackWatchTest : public TickFixture {
protected:
    // Fires an entry at noon and runs a tick each second after it with the
    // player's positions, one a tick; what the window showed after each.
    std::vector<std::string> watch(const std::vector<std::int32_t>& positions) {
        add("钟", noon);
        tick.run();
        std::vector<std::string> shown;
        for (std::size_t s = 0; s < positions.size(); ++s) {
            player.position = positions[s];
            runAt(noon + static_cast<double>(s + 1) * second);
            shown.push_back(view.caption == u("钟") && view.stopEnabled ? "playing" : "idle");
        }
        return shown;
    }
};

// Under load the first readings after a firing may stand still for a
// second and a half: the chime still plays.
TEST_F(PlaybackWatchTest, ASlowStartIsNotTakenForTheEnd) {
    EXPECT_EQ(watch({0, 0, 0, 350, 1350, 1800, 1800}),
              (std::vector<std::string>{"playing", "playing", "playing", "playing", "playing",
                                        "playing", "idle"}));
    EXPECT_EQ(view.status, "");
    EXPECT_EQ(view.ended, 1);
    EXPECT_EQ(view.memoryReleases, 1);
}

// For a player that tells the end itself, a position that moved and then
// stands still, as a sound starting on a busy machine or an answer not yet
// told gives it, is no end; the player's word is.
TEST_F(PlaybackWatchTest, APlayerThatTellsItsEndIsBelievedOverAStandingPosition) {
    player.tellsEnd = true;
    add("钟", noon);
    tick.run();
    player.position = 42;
    runAt(noon + 1 * second);
    player.position = 139;
    for (int s = 2; s <= 4; ++s) {
        runAt(noon + s * second);
        EXPECT_TRUE(view.stopEnabled) << s;
        EXPECT_EQ(view.caption, u("钟")) << s;
    }
    EXPECT_EQ(view.ended, 0);

    player.overFlag = true;
    runAt(noon + 5 * second);
    EXPECT_FALSE(view.stopEnabled);
    EXPECT_EQ(view.caption, "Velmora");
    EXPECT_EQ(view.ended, 1);
}

TEST_F(PlaybackWatchTest, ASoundThatNeverStartsIsOverWhenThePlayerSaysSo) {
    add("钟", noon);
    tick.run();
    for (int s = 1; s <= 3; ++s) {
        runAt(noon + s * second);
        EXPECT_TRUE(view.stopEnabled) << s;
    }
    player.overFlag = true;
    runAt(noon + 4 * second);
    EXPECT_FALSE(view.stopEnabled);
    EXPECT_EQ(view.caption, "Velmora");
}

// A stop while the sound is still opening leaves the entry's announcement
// up; the next look, which finds nothing playing, takes it down and gives
// the idle caption back.
TEST_F(PlaybackWatchTest, AStopWhileTheSoundOpensIsTakenDownAtTheNextLook) {
    player.holdAnswers = true;
    add("钟", noon);
    tick.run();
    EXPECT_EQ(view.caption, "Velmora");
    tick.stopSound();
    EXPECT_EQ(view.caption, u("钟"));
    EXPECT_EQ(view.status, u("钟  状态:正在报时"));
    EXPECT_EQ(view.shown, 1);

    runAt(noon + 1 * second);
    EXPECT_EQ(view.caption, "Velmora");
    EXPECT_EQ(view.status, "");
    EXPECT_FALSE(view.stopEnabled);
}

// An idle tick after another changes nothing on the window.
TEST_F(PlaybackWatchTest, TheWindowIsTouchedOnlyWhenTheStateChanges) {
    tick.run();
    const std::size_t steps = view.steps.size();
    view.caption = AnsiString("set elsewhere");
    runAt(noon + 1 * second);
    runAt(noon + 2 * second);
    EXPECT_EQ(view.caption, "set elsewhere");
    EXPECT_EQ(std::count(view.steps.begin() + static_cast<std::ptrdiff_t>(steps), view.steps.end(),
                         "watch"),
              0);
}

} // namespace
