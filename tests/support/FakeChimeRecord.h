#pragma once

#include "engine/ChimeRecord.h"

#include <cstdio>
#include <string>
#include <vector>

// The tick's record as lines of plain text, in the order told: "fired
// TITLE hh:mm:ss LATENESS" (to a tenth of a second), "missed TITLE
// hh:mm:ss", "silent TITLE hh:mm:ss: REASON", "stopped TITLE hh:mm:ss" and
// "day yyyy-mm-dd -> yyyy-mm-dd", every text in UTF-8.
class FakeChimeRecord final : public ChimeRecord {
public:
    void fired(const AnsiString& title, TDateTime due, double lateness) noexcept override {
        char late[32];
        std::snprintf(late, sizeof late, "%.1f", lateness);
        lines.push_back("fired " + entry(title, due) + " " + late);
    }
    void missed(const AnsiString& title, TDateTime due) noexcept override {
        lines.push_back("missed " + entry(title, due));
    }
    void couldNotSound(const AnsiString& title, TDateTime due,
                       const AnsiString& reason) noexcept override {
        lines.push_back("silent " + entry(title, due) + ": " + ansi::toUtf8(reason));
    }
    void stopped(const AnsiString& title, TDateTime due) noexcept override {
        lines.push_back("stopped " + entry(title, due));
    }
    void dayChanged(TDateTime from, TDateTime to) noexcept override {
        lines.push_back("day " + formatDateTime(from).substr(0, 10) + " -> " +
                        formatDateTime(to).substr(0, 10));
    }

    std::vector<std::string> lines;

private:
    static std::string entry(const AnsiString& title, TDateTime due) {
        return ansi::toUtf8(title) + " " + formatTime(due);
    }
};
