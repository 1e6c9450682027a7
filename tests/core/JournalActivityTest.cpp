// The record's line of a rewrite of bs.dat in place that its journal
// completed, by a save or after an interruption.
#include "core/JournalActivity.h"
#include "tests/support/RecordedActivity.h"

#include <gtest/gtest.h>

namespace {

using Fields = RecordedActivity::Fields;

TEST(JournalActivityTest, ACompletedJournalIsOneLineNamingTheSchedule) {
    const RecordedActivity told;
    recordJournalCompleted("/srv/日程/bs.dat", JournalCompletion::Save);
    recordJournalCompleted("/srv/日程/bs.dat", JournalCompletion::Interrupted);
    ASSERT_EQ(told.lines.size(), 2u);
    EXPECT_EQ(told.lines[0].message, "日程已经由日志就地改写：/srv/日程/bs.dat / bs.dat rewritten "
                                     "in place through its journal: /srv/日程/bs.dat");
    EXPECT_EQ(told.lines[0].fields, (Fields{{"VELMORA_EVENT", "journal"},
                                            {"VELMORA_JOURNAL", "save"},
                                            {"VELMORA_SCHEDULE", "/srv/日程/bs.dat"}}));
    EXPECT_EQ(told.lines[1].message,
              "按日志完成了中断的日程改写：/srv/日程/bs.dat / an interrupted rewrite of bs.dat "
              "completed from its journal: /srv/日程/bs.dat");
    EXPECT_EQ(told.lines[1].fields.at("VELMORA_JOURNAL"), "interrupted");
}

} // namespace
