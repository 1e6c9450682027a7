/*
 * Reads the environment in order of precedence: a non-empty QT_QPA_PLATFORM ends the search, then
 * either sign of Wayland yields the X-first list.
 */
#include "core/PlatformChoice.h"

#include <cstring>

std::optional<std::string> platformChoice(const EnvironmentLookup& getenv) {
    const char* chosen = getenv("QT_QPA_PLATFORM");
    if (chosen != nullptr && chosen[0] != '\0') {
        return std::nullopt;
    }
    const char* session = getenv("XDG_SESSION_TYPE");
    // WAYLAND_DISPLAY counts even when empty, unlike QT_QPA_PLATFORM above.
    const bool wayland = (session != nullptr && std::strcmp(session, "wayland") == 0) ||
                         getenv("WAYLAND_DISPLAY") != nullptr;
    if (!wayland) {
        return std::nullopt;
    }
    return "xcb;wayland";
}
