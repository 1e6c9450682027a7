#pragma once

class QWidget;

// The window a box is modal to and stays above: the window active at the
// moment, or the program's main window when none of the program's is. A
// box of a hidden program so stays in sight when the stay-on-top window is
// shown later. Null before the main window is known, and with no window.
QWidget* boxOwner();

// The main window that boxes fall back to; null to forget it.
void setBoxFallbackOwner(QWidget* window);
