// Status panel 1 and the caption of an announcement have one writer: what
// they show follows from what the tick, the watch and a row click told it,
// and the watch's looks that find nothing playing take down only a sounding
// chime's announcement.
#include "engine/StatusPanel.h"
#include "tests/support/AnsiBytes.h"
#include "tests/support/FakeChimeView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

AnsiString u(const char* utf8) {
    return ansi::fromUtf8(utf8);
}

const char* const rowText = "  状态:还未报时 2026-12-15 13:00:00";
const char* const missedText = "状态:错过 2 个报时";

struct Told {
    const char* what;
    // Steps, one a character: 'a' the announcement of "钟", 'b' that of
    // "铃", 's' the silent one of "钟", 'r' a row's state, 'm' missed
    // chimes, 'i' a look that finds nothing playing.
    const char* steps;
    const char* caption;
    const char* status;
};

void PrintTo(const Told& t, std::ostream* os) {
    *os << t.what;
}

class StatusPanelOrder : public ::testing::TestWithParam<Told> {};

TEST_P(StatusPanelOrder, ShowsWhatTheLastWordLeaves) {
    FakeChimeView view;
    StatusPanel panel(view);
    for (const char* s = GetParam().steps; *s; ++s) {
        switch (*s) {
        case 'a':
            panel.announce(u("钟"));
            break;
        case 'b':
            panel.announce(u("铃"));
            break;
        case 's':
            panel.announceSilent(u("钟"));
            break;
        case 'r':
            panel.show(u(rowText));
            break;
        case 'm':
            panel.show(u(missedText));
            break;
        case 'i':
            panel.soundIdle();
            break;
        default:
            FAIL() << *s;
        }
    }
    EXPECT_EQ(view.caption, u(GetParam().caption));
    EXPECT_EQ(view.status, u(GetParam().status));
    EXPECT_EQ(panel.text(), view.status);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StatusPanelOrder,
    ::testing::Values(
        Told{"the first idle look gives the idle caption", "i", "Velmora", ""},
        Told{"a sounding chime shows until the sound is over", "ia", "钟", "钟  状态:正在报时"},
        Told{"its end takes the announcement down", "iai", "Velmora", ""},
        Told{"a silent chime's status outlives the idle look", "isi", "Velmora",
             "钟  状态:铃声无法播放"},
        Told{"a row clicked while it sounds keeps its text", "iari", "Velmora", rowText},
        Told{"a gap's count keeps its text", "iami", "Velmora", missedText},
        Told{"an announcement replaces a row's text", "irai", "Velmora", ""},
        Told{"the next firing takes the place of the last", "iabi", "Velmora", ""},
        Told{"a firing after the end shows again", "iaiai", "Velmora", ""},
        Told{"a firing after the end sounds again", "iaia", "钟", "钟  状态:正在报时"},
        Told{"a row's text stands through idle looks", "riii", "Velmora", rowText}),
    [](const ::testing::TestParamInfo<Told>& p) { return std::string(p.param.steps); });

// Between announcements, the idle looks leave the window alone: a caption
// set by anyone else stays, and nothing is written again.
TEST(StatusPanel, IdleLooksAfterTheFirstTouchNothing) {
    FakeChimeView view;
    StatusPanel panel(view);
    panel.show(u("钟  状态:正在报时"));
    panel.soundIdle();
    EXPECT_EQ(view.status, "");
    view.caption = AnsiString("set elsewhere");
    panel.show(u(rowText));
    panel.soundIdle();
    panel.soundIdle();
    EXPECT_EQ(view.caption, "set elsewhere");
    EXPECT_EQ(view.status, u(rowText));
}

} // namespace
