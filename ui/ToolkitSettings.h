#pragma once

// The program writes nothing but bs.dat. Qt's file chooser keeps its last
// folder and view in the toolkit's own settings file under the user's home;
// this points those settings at a place where nothing can be written, so the
// chooser neither reads another program's choices nor leaves a file behind.
void keepNoToolkitSettings();
