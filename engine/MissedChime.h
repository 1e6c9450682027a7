#pragma once

#include "core/AnsiText.h"
#include "core/DateTime.h"

#include <cstddef>
#include <vector>

// An entry whose firing window went by without a firing.
struct MissedChime {
    TDateTime time;
    AnsiString title;
};

// Status panel 1 after a gap: "状态:错过 N 个报时".
AnsiString missedStatus(std::size_t count);

// The lines that list missed entries: "hh:mm:ss  title", ten at most, then
// "……共 N 个" when there are more.
std::vector<AnsiString> missedLines(const std::vector<MissedChime>& missed);
