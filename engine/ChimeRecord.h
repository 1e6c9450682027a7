#pragma once

#include "core/AnsiText.h"
#include "core/DateTime.h"

// What the chime tick did, told as it does it, for a record that outlives
// the program: "did the 08:00 bell ring yesterday?" has its answer there.
// Titles and messages are ANSI text, as the table holds them. Telling
// never fails: a record that cannot be written costs its line, never a
// chime.
class ChimeRecord {
public:
    virtual ~ChimeRecord() = default;

    // An entry fired, `lateness` seconds after its time (negative: before
    // it, as a firing window opens early).
    virtual void fired(const AnsiString& title, TDateTime due, double lateness) noexcept = 0;
    // An entry whose time went by unsounded was marked announced.
    virtual void missed(const AnsiString& title, TDateTime due) noexcept = 0;
    // A firing's sound could not play: why, as the player said.
    virtual void couldNotSound(const AnsiString& title, TDateTime due,
                               const AnsiString& reason) noexcept = 0;
    // "停止音乐" stopped the chime of an entry, while it played or opened.
    virtual void stopped(const AnsiString& title, TDateTime due) noexcept = 0;
    // The table was dated on from one day to another (both at 00:00).
    virtual void dayChanged(TDateTime from, TDateTime to) noexcept = 0;
};
