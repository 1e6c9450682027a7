#pragma once

#include "core/AnsiText.h"

// The program's two notice boxes, captioned "提示" and owned by whichever
// window is active at the moment of the call. Both are modal to that window
// alone: the clock and the tray keep running while one is open.

// Tells the user something; returns when the box is closed.
void infobox(const AnsiString& text);

// Asks a question; true only when the user answers Yes. Closing the box or
// pressing Escape counts as No.
bool yesnobox(const AnsiString& text);
