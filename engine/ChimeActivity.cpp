/*
 * Turns what the tick reports into bilingual record lines. Each event method builds its message in
 * UTF-8 and hands it on with its fields: the entry events go through tell(), which puts the shared
 * fields first, while a change of day has no entry and calls recordActivity() directly. No state
 * is kept between calls. All of this work, text conversion included, runs inside guarded(), since
 * the event methods are noexcept and an exception leaving one would end the program.
 */
#include "engine/ChimeActivity.h"

#include "core/system/ActivityRecord.h"
#include "engine/DueRule.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The entry as a line names it in Chinese and in English.
struct Named {
    std::string zh;
    std::string en;
};

// The message names the entry by its time of day alone; the full date goes into VELMORA_DUE.
Named named(const std::string& title, TDateTime due) {
    const std::string time = formatTime(due);
    return {"「" + title + "」" + time, "\"" + title + "\" due " + time};
}

// Rounded, not cut: 299.96 gives "300.0", and an early -2.34 gives "-2.3".
std::string tenths(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

// Tells a line of an entry, with its title and due time as fields.
void tell(const char* event, const std::string& title, TDateTime due, const std::string& message,
          std::vector<ActivityLine::Field> more = {}) {
    ActivityLine line{
        message,
        {{"VELMORA_EVENT", event}, {"VELMORA_TITLE", title}, {"VELMORA_DUE", formatDateTime(due)}}};
    for (ActivityLine::Field& f : more) {
        line.fields.push_back(std::move(f));
    }
    recordActivity(line);
}

// A record that fails costs its line; the tick goes on.
template <class Tell> void guarded(Tell&& tellIt) noexcept {
    try {
        tellIt();
    } catch (...) {
    }
}

} // namespace

void ChimeActivity::fired(const AnsiString& title, TDateTime due, double lateness) noexcept {
    guarded([&] {
        const std::string t = ansi::toUtf8(title);
        const Named n = named(t, due);
        // Inside its firing window an entry is on time, early or a tick late.
        const bool onTime = std::fabs(lateness) < FiringToleranceSeconds + 1;
        // Needed on time as well, since the field always carries it: 5.5 seconds reads as on time
        // with "5.5" in VELMORA_LATENESS, while 6.0 is told as late.
        const std::string late = tenths(lateness);
        const std::string message =
            onTime ? "报时" + n.zh + "，准时 / chime " + n.en + " fired on time"
                   : "报时" + n.zh + "，晚 " + late + " 秒 / chime " + n.en + " fired " + late +
                         " s late";
        tell("fired", t, due, message, {{"VELMORA_LATENESS", late}});
    });
}

void ChimeActivity::missed(const AnsiString& title, TDateTime due) noexcept {
    guarded([&] {
        const std::string t = ansi::toUtf8(title);
        const Named n = named(t, due);
        tell("missed", t, due, "错过报时" + n.zh + " / chime " + n.en + " missed");
    });
}

void ChimeActivity::couldNotSound(const AnsiString& title, TDateTime due,
                                  const AnsiString& reason) noexcept {
    guarded([&] {
        const std::string t = ansi::toUtf8(title);
        const std::string why = ansi::toUtf8(reason);
        const Named n = named(t, due);
        // The player's reason stands untranslated in both halves of the message.
        tell("silent", t, due,
             "报时" + n.zh + " 无法播放：" + why + " / chime " + n.en + " could not sound: " + why,
             {{"VELMORA_REASON", why}});
    });
}

void ChimeActivity::stopped(const AnsiString& title, TDateTime due) noexcept {
    guarded([&] {
        const std::string t = ansi::toUtf8(title);
        const Named n = named(t, due);
        tell("stopped", t, due, "停止音乐" + n.zh + " / chime " + n.en + " stopped");
    });
}

void ChimeActivity::dayChanged(TDateTime from, TDateTime to) noexcept {
    guarded([&] {
        // The first ten characters of "yyyy-mm-dd hh:mm:ss" are the date.
        const std::string before = formatDateTime(from).substr(0, 10);
        const std::string day = formatDateTime(to).substr(0, 10);
        recordActivity({"日程从 " + before + " 移到 " + day + " / the timetable moved on from " +
                            before + " to " + day,
                        {{"VELMORA_EVENT", "day"}, {"VELMORA_DAY", day}}});
    });
}
