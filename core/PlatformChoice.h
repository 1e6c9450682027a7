#pragma once

#include "core/system/EnvironmentLookup.h"

#include <optional>
#include <string>

// The toolkit's platform to ask for before it starts, as QT_QPA_PLATFORM
// names it, or none to leave the choice as it is.
//
// On a Wayland session (XDG_SESSION_TYPE is "wayland", or WAYLAND_DISPLAY is
// set) the toolkit would take its Wayland plugin whenever it is installed,
// and there a window can neither place itself, stay on top nor come to the
// front. The program asks for X first, through XWayland, with Wayland as the
// fallback: "xcb;wayland". A QT_QPA_PLATFORM that is set and not empty is the
// user's choice and always stays; elsewhere there is nothing to choose.
std::optional<std::string> platformChoice(const EnvironmentLookup& getenv);
