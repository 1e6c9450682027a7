#pragma once

#include "core/system/EnvironmentLookup.h"

#include <string>

// Where a build of the program keeps its schedule.
enum class SchedulePlace {
    // Beside the executable where it may, as below: a copy run from its build
    // folder or from a folder of the user's own.
    BesideProgram,
    // Always in the user's data folder, whatever the executable's folder
    // holds or allows: a program installed for every user, as the Debian
    // package installs it, even when root runs it.
    PerUser,
};

// PerUser for a build configured with VELMORA_PER_USER_SCHEDULE, else
// BesideProgram.
SchedulePlace builtSchedulePlace();

// The folder that holds bs.dat, with its trailing "/".
//
// BesideProgram: `executableDir`, the executable's own folder, when that
// folder holds a bs.dat or the user may create files in it; otherwise, as for
// a system-wide install, the user's data folder. PerUser: the user's data
// folder, always.
//
// The data folder is $XDG_DATA_HOME/velmora/, or ~/.local/share/velmora/ when
// that variable is unset, empty or not absolute. The home is $HOME, or the
// password database's entry for the user when $HOME is unset or not
// absolute; with neither, the executable's folder is kept. The data folder is
// not created here.
std::string scheduleLocation(const std::string& executableDir, const EnvironmentLookup& getenv,
                             SchedulePlace place = builtSchedulePlace());
