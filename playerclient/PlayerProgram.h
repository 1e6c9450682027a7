#pragma once

#include <string>

// Where the player program velmora-player lies for a program whose
// executable is in executableDir (with its trailing "/"): beside it, as in a
// build folder; otherwise where an install puts it, in the folder for the
// programs that other programs run (libexec/velmora beside bin, as for the
// package's /usr/bin/velmora). That second path is given even when nothing is
// there: starting it then fails, and the failure says why.
std::string playerProgram(const std::string& executableDir);
