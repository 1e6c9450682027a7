#pragma once

#include "core/AnsiText.h"

#include <exception>
#include <string>

// The program's one place that shows an error: every handler runs inside
// `guarded`, and whatever it raises ends that handler and is shown here in
// an error box, modal to the window that was active, or to the program's
// window when none was (only that window waits for it; the tray and the
// timer do not). Then the program goes on.
namespace ExceptionDisplay {

// The application's title: the executable's file name without its directory
// and without anything from its first ".", the first character as it is and
// the rest in lower case.
std::string applicationTitle(const std::string& executablePath);

// The box's text: the message, with a full stop appended unless its last byte
// sorts at or below "." byte by byte. An empty message stays empty.
AnsiString boxText(const AnsiString& message);

// Shows the box and returns once it is closed.
void show(const std::exception& e);
// Opens the box and returns at once.
void open(const std::exception& e);
// Opens the box of a chime whose sound could not play and returns at once.
// While one is open, a later one's message goes into it instead.
void openFiringFailure(const AnsiString& message);
// Closes every box opened here: the program is ending.
void closeAll();

template <class F> void guarded(F&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        show(e);
    }
}

// For a handler that must not wait on the box it raised.
template <class F> void guardedWithoutWaiting(F&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        open(e);
    }
}

} // namespace ExceptionDisplay
