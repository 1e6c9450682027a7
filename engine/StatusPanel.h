#pragma once

#include "engine/ChimeView.h"

// Status panel 1, the one writer of it and of the caption that an
// announcement there brings. The tick, the playback watch and a click on a
// row each tell it what happened; what the panel shows follows from that
// alone, in whatever order they come:
// - a firing shows its title as the caption and in the panel, with the word
//   that its sound plays or that it cannot play;
// - any other status (the chimes missed in a gap, a clicked row's state)
//   replaces whatever the panel showed;
// - the first look of the watch that finds nothing playing after an
//   announcement, or the first look of all, gives the window its idle
//   caption back and empties the panel if its text says a chime is
//   sounding; every other text stays.
class StatusPanel {
public:
    explicit StatusPanel(ChimeView& view) : view_(view) {}

    // An entry fires and its sound plays, or is still being opened.
    void announce(const AnsiString& title);
    // An entry fires and its sound cannot play.
    void announceSilent(const AnsiString& title);
    void show(const AnsiString& text);
    // The watch found nothing playing.
    void soundIdle();

    const AnsiString& text() const { return text_; }

private:
    void showAnnouncement(const AnsiString& title, const AnsiString& words);

    ChimeView& view_;
    AnsiString text_;
    // Whether the window may show an announcement that the idle look takes
    // down: the caption it starts with counts as one.
    bool announced_ = true;
};
