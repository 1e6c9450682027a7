/*
 * Checks which Qt platform list platformChoice asks for, given an environment. Each case carries
 * its own variables in a map and hands them over through a lookup function, so the result does not
 * depend on the session the tests run in.
 */
#include "core/PlatformChoice.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace {

struct Case {
    const char* what;
    // The whole environment: a variable not named here is unset.
    std::map<std::string, std::string> env;
    // Empty when platformChoice is to ask for nothing.
    std::optional<std::string> expected;
};

// GoogleTest finds this by overload and prints a failing case with it.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class PlatformChoiceTest : public testing::TestWithParam<Case> {};

TEST_P(PlatformChoiceTest, AsksForXFirstOnlyOnAWaylandSessionWithoutTheUsersChoice) {
    const Case& c = GetParam();
    // Follows getenv in returning null for an unset variable, which keeps unset apart from set but
    // empty. The returned pointer belongs to the case's map, so it stays valid throughout the
    // test.
    const EnvironmentLookup lookup = [&c](const char* name) -> const char* {
        const auto it = c.env.find(name);
        return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(platformChoice(lookup), c.expected);
}

// Qt tries the names in this order, so Wayland is the fallback when the X plugin cannot start.
const std::string xFirst = "xcb;wayland";

// Empty values count differently: an empty WAYLAND_DISPLAY still marks a Wayland session, while an
// empty QT_QPA_PLATFORM is no choice by the user. Session types are compared with case, so
// "Wayland" alone does not match.
INSTANTIATE_TEST_SUITE_P(
    Sessions, PlatformChoiceTest,
    testing::Values(
        Case{"no session named", {}, std::nullopt},
        Case{"an X session", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, std::nullopt},
        Case{"a text console", {{"XDG_SESSION_TYPE", "tty"}}, std::nullopt},
        Case{"a Wayland session", {{"XDG_SESSION_TYPE", "wayland"}}, xFirst},
        Case{"a Wayland session with XWayland",
             {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
             xFirst},
        Case{"a Wayland display alone", {{"WAYLAND_DISPLAY", "wayland-0"}}, xFirst},
        Case{"a Wayland display in a session named X",
             {{"XDG_SESSION_TYPE", "x11"}, {"WAYLAND_DISPLAY", "wayland-0"}},
             xFirst},
        Case{"a Wayland display set empty", {{"WAYLAND_DISPLAY", ""}}, xFirst},
        Case{"a session type in capitals", {{"XDG_SESSION_TYPE", "Wayland"}}, std::nullopt},
        Case{"the user's empty choice on Wayland",
             {{"QT_QPA_PLATFORM", ""}, {"XDG_SESSION_TYPE", "wayland"}},
             xFirst},
        Case{"the user's Wayland on Wayland",
             {{"QT_QPA_PLATFORM", "wayland"},
              {"XDG_SESSION_TYPE", "wayland"},
              {"WAYLAND_DISPLAY", "wayland-0"}},
             std::nullopt},
        Case{"the user's X on Wayland",
             {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}},
             std::nullopt},
        Case{"the user's offscreen on Wayland",
             {{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_SESSION_TYPE", "wayland"}},
             std::nullopt},
        Case{"the user's offscreen elsewhere", {{"QT_QPA_PLATFORM", "offscreen"}}, std::nullopt}));

} // namespace
