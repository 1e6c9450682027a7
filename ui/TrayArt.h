#pragma once

#include <QIcon>

// The program's icon as the tray shows it: pictures drawn from its vector
// art when the program was built, one for each size a tray asks for, so that
// a program hidden in the tray loads no SVG renderer. The window, once shown,
// takes the vector art itself.
QIcon trayArt();
