#pragma once

// Sets up what the program shares with its tests and benchmarks once the
// QApplication exists: the application's name, which a tray shown over D-Bus
// (StatusNotifierItem) titles the icon with (the display name stays unset:
// the toolkit would append it to every window caption), the Song face, no
// toolkit settings file, the toolkit's own texts in Chinese, and the log
// that the save's ignored failures go to.
void setUpToolkit();
