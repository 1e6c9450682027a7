// The tick's record as the lines the program sends to the session's journal:
// what each line says, and the fields a reader picks lines by, in UTF-8.
#include "engine/ChimeActivity.h"
#include "tests/support/AnsiBytes.h"
#include "tests/support/RecordedActivity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Fields = RecordedActivity::Fields;

// The moment of every entry in the cases: the messages show its time part, 08:00:00, and
// VELMORA_DUE the whole of it. The day case takes its dates from it too, so 15 December plus 2
// gives the 17th.
const TDateTime due = encodeDateTime({2026, 12, 15, 8, 0, 0, 0});

// The record takes ANSI strings while the expected texts stay plain UTF-8, so each case also
// checks the conversion back.
AnsiString u(const char* utf8) {
    return ansi::fromUtf8(utf8);
}

struct Case {
    const char* what;
    // A plain function pointer, so a case's lambda must capture nothing.
    void (*tell)(ChimeRecord&);
    const char* message;
    Fields fields;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

// The fields common to every event about an entry. The day event has no title or due time and
// spells out its own.
Fields entry(const char* event) {
    return {{"VELMORA_EVENT", event},
            {"VELMORA_TITLE", "起床"},
            {"VELMORA_DUE", "2026-12-15 08:00:00"}};
}

// Works on its own copy, so the result of entry() can be extended in place within a table row.
Fields with(Fields fields, const char* name, const char* value) {
    fields[name] = value;
    return fields;
}

class ChimeActivityTest : public ::testing::TestWithParam<Case> {};

// Nothing hands the recorder to the activity; it is set up first so that it is there when the line
// is sent.
TEST_P(ChimeActivityTest, TellsOneLineWithTheEntrysFields) {
    const RecordedActivity told;
    ChimeActivity activity;
    GetParam().tell(activity);
    ASSERT_EQ(told.lines.size(), 1u);
    EXPECT_EQ(told.lines[0].message, GetParam().message);
    // The whole set is compared, so a field too many fails as surely as one missing or wrong.
    EXPECT_EQ(told.lines[0].fields, GetParam().fields);
}

// The lateness field has one decimal and its sign: -5.24 gives "-5.2", 125.04 gives "125.0". The
// message says on time for 5.9 and gives the seconds only when late. Tests are named by index
// because the descriptions hold spaces and commas, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Events, ChimeActivityTest,
    ::testing::Values(
        Case{"early, inside the window", [](ChimeRecord& r) { r.fired(u("起床"), due, -5.24); },
             "报时「起床」08:00:00，准时 / chime \"起床\" due 08:00:00 fired on time",
             with(entry("fired"), "VELMORA_LATENESS", "-5.2")},
        Case{"a tick late", [](ChimeRecord& r) { r.fired(u("起床"), due, 5.9); },
             "报时「起床」08:00:00，准时 / chime \"起床\" due 08:00:00 fired on time",
             with(entry("fired"), "VELMORA_LATENESS", "5.9")},
        Case{"late, after a gap", [](ChimeRecord& r) { r.fired(u("起床"), due, 125.04); },
             "报时「起床」08:00:00，晚 125.0 秒 / chime \"起床\" due 08:00:00 fired 125.0 s late",
             with(entry("fired"), "VELMORA_LATENESS", "125.0")},
        Case{"missed", [](ChimeRecord& r) { r.missed(u("起床"), due); },
             "错过报时「起床」08:00:00 / chime \"起床\" due 08:00:00 missed", entry("missed")},
        Case{"silent",
             [](ChimeRecord& r) { r.couldNotSound(u("起床"), due, u("找不到指定的文件")); },
             "报时「起床」08:00:00 无法播放：找不到指定的文件 / chime \"起床\" due 08:00:00 "
             "could not sound: 找不到指定的文件",
             with(entry("silent"), "VELMORA_REASON", "找不到指定的文件")},
        Case{"stopped", [](ChimeRecord& r) { r.stopped(u("起床"), due); },
             "停止音乐「起床」08:00:00 / chime \"起床\" due 08:00:00 stopped", entry("stopped")},
        Case{"a new day",
             [](ChimeRecord& r) { r.dayChanged(dateOf(due), dateOf(due) + 2); },
             "日程从 2026-12-15 移到 2026-12-17 / the timetable moved on from 2026-12-15 to "
             "2026-12-17",
             {{"VELMORA_EVENT", "day"}, {"VELMORA_DAY", "2026-12-17"}}}),
    [](const ::testing::TestParamInfo<Case>& c) { return "Case" + std::to_string(c.index); });

// The table's ANSI bytes reach the record as UTF-8: GBK's two-byte
// characters, GB18030's four-byte ones, and a lead byte left alone at the
// end by a cut as U+FFFD.
TEST(ChimeActivityTitleTest, AnAnsiTitleIsToldInUtf8) {
    // Nine bytes become four characters: two pairs, one group of four, and the single byte left at
    // the end.
    const RecordedActivity told;
    ChimeActivity activity;
    activity.missed(ansiBytes("\xD6\xD0\xCE\xC4\x94\x39\xFC\x36\xB0"), due);
    ASSERT_EQ(told.lines.size(), 1u);
    EXPECT_EQ(told.lines[0].fields.at("VELMORA_TITLE"), "中文\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

} // namespace
