#pragma once

#include "core/system/EnvironmentLookup.h"

#include <string>

// Where a build of the program keeps its schedule.
enum class SchedulePlace {
    // Beside the executable where that folder is the user's own, as below: a
    // copy run from its build folder or from a folder of the user's own.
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
// BesideProgram: `executableDir`, the executable's own folder, when it is the
// user's: the folder belongs to the effective user, and either holds a bs.dat
// that belongs to that user too or lets the user create one. Otherwise, as for
// a system-wide install (another user's folder, or another user's bs.dat in
// it), the user's data folder. PerUser: the user's data folder, always.
//
// The data folder is $XDG_DATA_HOME/velmora/, or ~/.local/share/velmora/ when
// that variable is unset, empty or not absolute. The home is $HOME, or the
// password database's entry for the user when $HOME is unset or not
// absolute; with neither, the executable's folder is kept. The data folder is
// not created here.
std::string scheduleLocation(const std::string& executableDir, const EnvironmentLookup& getenv,
                             SchedulePlace place = builtSchedulePlace());

// Whether `dir` (with its trailing "/") holds a bs.dat, of any kind; a folder
// that cannot be looked into counts as holding one, so that the program that
// starts there reports what it finds.
bool holdsSchedule(const std::string& dir);
