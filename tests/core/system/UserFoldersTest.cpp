/*
 * Checks how the state and data folders follow from the XDG variables, then HOME, then the
 * password database. Each check passes in a lookup over a made-up map, so the process's own
 * variables need no changing. The password database is the machine's real one, so expectations
 * that rest on it are completed while the test runs.
 */
#include "core/system/UserFolders.h"

#include <gtest/gtest.h>

#include <map>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

EnvironmentLookup environment(std::map<std::string, std::string> vars) {
    // The lookup owns the map, and the pointers it returns stay good only as long as it lives.
    return [vars = std::move(vars)](const char* name) -> const char* {
        const auto it = vars.find(name);
        // Null means unset, while a variable set to "" gives an empty string, so the cases can
        // tell the two apart.
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

std::string passwordHome() {
    const passwd* entry = getpwuid(geteuid());
    std::string home = entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
    // With no entry or no home the result is "/".
    return home.ends_with('/') ? home : home + "/";
}

struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    // "{pw}" stands for the password database's home, with its slash.
    std::string state;
};

// Must stay in the namespace of Case, where GoogleTest finds it by argument-dependent lookup.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class StateLocationTest : public testing::TestWithParam<Case> {};

TEST_P(StateLocationTest, FollowsTheBaseFolderOrTheHome) {
    std::string expected = GetParam().state;
    if (const auto at = expected.find("{pw}"); at != std::string::npos) {
        // The 4 is the length of "{pw}"; a home of /root gives /root/.local/state/velmora/.
        expected.replace(at, 4, passwordHome());
    }
    EXPECT_EQ(stateLocation(environment(GetParam().env)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, StateLocationTest,
    testing::Values(
        Case{"an absolute XDG_STATE_HOME",
             {{"XDG_STATE_HOME", "/srv/state"}, {"HOME", "/home/a"}},
             "/srv/state/velmora/"},
        Case{"one with its slash", {{"XDG_STATE_HOME", "/srv/state/"}}, "/srv/state/velmora/"},
        Case{"a relative one counts as unset",
             {{"XDG_STATE_HOME", "state"}, {"HOME", "/home/a"}},
             "/home/a/.local/state/velmora/"},
        Case{"an empty one counts as unset",
             {{"XDG_STATE_HOME", ""}, {"HOME", "/home/a/"}},
             "/home/a/.local/state/velmora/"},
        Case{"no HOME: the password database's home", {}, "{pw}.local/state/velmora/"},
        Case{"a relative HOME counts as unset", {{"HOME", "home"}}, "{pw}.local/state/velmora/"}));

TEST(UserHomeTest, TheDataFolderFallsBackTheSameWay) {
    EXPECT_EQ(xdgFolder(environment({{"HOME", "/home/b"}}), "XDG_DATA_HOME", ".local/share"),
              "/home/b/.local/share/velmora/");
    EXPECT_EQ(userHome(environment({{"HOME", "/home/b"}})), "/home/b/");
}

} // namespace
