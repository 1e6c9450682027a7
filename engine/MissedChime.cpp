/*
 * Words the report on chimes missed in a gap: the count for the status panel and a capped list of
 * rows.
 */
#include "engine/MissedChime.h"

#include <string>

namespace {

constexpr std::size_t shownLines = 10;

} // namespace

AnsiString missedStatus(std::size_t count) {
    return ansi::fromUtf8("状态:错过 " + std::to_string(count) + " 个报时");
}

std::vector<AnsiString> missedLines(const std::vector<MissedChime>& missed) {
    std::vector<AnsiString> lines;
    for (std::size_t i = 0; i < missed.size() && i < shownLines; ++i) {
        lines.push_back(AnsiString::ofBytes(formatTime(missed[i].time)) + AnsiString("  ") +
                        missed[i].title);
    }
    // The closing line gives the full count, so 12 entries make ten rows and "……共 12 个", and
    // exactly ten make no extra line.
    if (missed.size() > shownLines) {
        lines.push_back(ansi::fromUtf8("……共 " + std::to_string(missed.size()) + " 个"));
    }
    return lines;
}
