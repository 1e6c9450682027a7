#pragma once

#include "core/system/EnvironmentLookup.h"

#include <string>

// The folders of the user the program runs as, each with its trailing "/",
// or empty where the user has none.

// The home: $HOME when it is absolute, else the password database's entry
// for the effective user when that one is absolute.
std::string userHome(const EnvironmentLookup& getenv);

// `base`/velmora/ for an XDG base folder: $VARIABLE when it is an absolute
// path, else `fallback` (such as ".local/state") under the home.
std::string xdgFolder(const EnvironmentLookup& getenv, const char* variable, const char* fallback);

// Where the program keeps what it needs between runs and nobody else may
// reach: $XDG_STATE_HOME/velmora/, else ~/.local/state/velmora/. Not created
// here.
std::string stateLocation(const EnvironmentLookup& getenv);
