#pragma once

#include "core/EnvironmentLookup.h"

#include <string>

// The folder that holds bs.dat, with its trailing "/".
//
// It is `executableDir`, the executable's own folder, when that folder holds
// a bs.dat or the user may create files in it: a copy run from a build folder
// or from under the home keeps its schedule beside itself. Otherwise, as for a
// system-wide install, each user keeps one in the user's data folder:
// $XDG_DATA_HOME/velmora/, or ~/.local/share/velmora/ when that variable is
// unset, empty or not absolute. The home is $HOME, or the password database's
// entry for the user when $HOME is unset or not absolute; with neither, the
// executable's folder is kept. The data folder is not created here.
std::string scheduleLocation(const std::string& executableDir, const EnvironmentLookup& getenv);
