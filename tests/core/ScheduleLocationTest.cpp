#include "core/ScheduleLocation.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// An environment that holds `vars` and nothing else.
EnvironmentLookup environment(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> const char* {
        const auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

enum class Holds { Nothing, File, DanglingLink };

// Who runs the program: a user who may create files only where the folder's
// modes allow, or root, who may create them anywhere.
enum class Runs { AsUser, AsRoot };

struct Case {
    const char* what;
    SchedulePlace place;
    Runs runs;
    bool userMayCreateFiles;
    Holds holds;
    std::map<std::string, std::string> env;
    // "{exe}" is the executable's folder with its slash, "{home}" and
    // "{data}" the test's home and data folder without one.
    std::string expected;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

std::string expand(std::string text, const std::map<std::string, std::string>& folders) {
    for (const auto& [name, folder] : folders) {
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
            text.replace(at, name.size(), folder);
            at += folder.size();
        }
    }
    return text;
}

class ScheduleLocationTest : public testing::TestWithParam<Case> {
protected:
    ~ScheduleLocationTest() override { chmod(exe.c_str(), 0755); }

    // A folder for the executable: open to the lesser user, or one that no
    // user but root may create files in, like /usr/bin.
    void makeExecutableFolder(bool userMayCreateFiles, Holds holds) {
        fs::create_directory(exe);
        if (holds == Holds::File) {
            std::ofstream(exe + "bs.dat").put('\0');
        } else if (holds == Holds::DanglingLink) {
            fs::create_symlink(dir.file("elsewhere/bs.dat"), exe + "bs.dat");
        }
        chmod(exe.c_str(), userMayCreateFiles ? 0777 : 0555);
    }

    TempDir dir;
    std::string exe = dir.file("bin") + "/";
    std::string home = dir.file("home");
    std::string data = dir.file("data");
};

TEST_P(ScheduleLocationTest, PicksTheFolderOfTheSchedule) {
    const Case& c = GetParam();
    if (c.runs == Runs::AsRoot && geteuid() != 0) {
        GTEST_SKIP() << "runs only as root";
    }
    makeExecutableFolder(c.userMayCreateFiles, c.holds);
    const std::map<std::string, std::string> folders{
        {"{exe}", exe}, {"{home}", home}, {"{data}", data}};
    std::map<std::string, std::string> env;
    for (const auto& [name, value] : c.env) {
        env[name] = expand(value, folders);
    }

    std::optional<Unprivileged> nobody;
    if (c.runs == Runs::AsUser) {
        nobody.emplace(dir.path().string());
    }
    const std::string location = scheduleLocation(exe, environment(env), c.place);

    EXPECT_EQ(location, expand(c.expected, folders));
    EXPECT_FALSE(location != exe && fs::exists(location)) << "the data folder was created";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleLocationTest,
    testing::Values(Case{"a build or home folder",
                         SchedulePlace::BesideProgram,
                         Runs::AsUser,
                         true,
                         Holds::Nothing,
                         {{"HOME", "{home}"}},
                         "{exe}"},
                    Case{"a build folder, a data folder set",
                         SchedulePlace::BesideProgram,
                         Runs::AsUser,
                         true,
                         Holds::Nothing,
                         {{"HOME", "{home}"}, {"XDG_DATA_HOME", "{data}"}},
                         "{exe}"},
                    Case{"a closed folder that holds bs.dat",
                         SchedulePlace::BesideProgram,
                         Runs::AsUser,
                         false,
                         Holds::File,
                         {{"HOME", "{home}"}, {"XDG_DATA_HOME", "{data}"}},
                         "{exe}"},
                    Case{"a closed folder that holds a dangling bs.dat link",
                         SchedulePlace::BesideProgram,
                         Runs::AsUser,
                         false,
                         Holds::DanglingLink,
                         {{"HOME", "{home}"}, {"XDG_DATA_HOME", "{data}"}},
                         "{exe}"},
                    Case{"a system install, a data folder set",
                         SchedulePlace::BesideProgram,
                         Runs::AsUser,
                         false,
                         Holds::Nothing,
                         {{"HOME", "{home}"}, {"XDG_DATA_HOME", "{data}"}},
                         "{data}/velmora/"},
                    Case{"a system install, a data folder with a slash",
                         SchedulePlace::BesideProgram,
                         Runs::AsUser,
                         false,
                         Holds::Nothing,
                         {{"HOME", "{home}"}, {"XDG_DATA_HOME", "{data}/"}},
                         "{data}/velmora/"},
                    Case{"a system install, no data folder set",
                         SchedulePlace::BesideProgram,
                         Runs::AsUser,
                         false,
                         Holds::Nothing,
                         {{"HOME", "{home}"}},
                         "{home}/.local/share/velmora/"},
                    Case{"a system install, an empty data folder",
                         SchedulePlace::BesideProgram,
                         Runs::AsUser,
                         false,
                         Holds::Nothing,
                         {{"HOME", "{home}"}, {"XDG_DATA_HOME", ""}},
                         "{home}/.local/share/velmora/"},
                    Case{"a system install, a relative data folder",
                         SchedulePlace::BesideProgram,
                         Runs::AsUser,
                         false,
                         Holds::Nothing,
                         {{"HOME", "{home}"}, {"XDG_DATA_HOME", "data"}},
                         "{home}/.local/share/velmora/"},
                    Case{"a system install, a home with a slash",
                         SchedulePlace::BesideProgram,
                         Runs::AsUser,
                         false,
                         Holds::Nothing,
                         {{"HOME", "{home}/"}},
                         "{home}/.local/share/velmora/"},
                    Case{"a closed folder, root runs it",
                         SchedulePlace::BesideProgram,
                         Runs::AsRoot,
                         false,
                         Holds::Nothing,
                         {{"HOME", "{home}"}},
                         "{exe}"},
                    // Installed for every user: the executable's folder is never used,
                    // whatever it holds and whoever may write to it.
                    Case{"installed, root runs it",
                         SchedulePlace::PerUser,
                         Runs::AsRoot,
                         false,
                         Holds::Nothing,
                         {{"HOME", "{home}"}},
                         "{home}/.local/share/velmora/"},
                    Case{"installed, root runs it beside a bs.dat",
                         SchedulePlace::PerUser,
                         Runs::AsRoot,
                         false,
                         Holds::File,
                         {{"HOME", "{home}"}, {"XDG_DATA_HOME", "{data}"}},
                         "{data}/velmora/"},
                    Case{"installed in an open folder",
                         SchedulePlace::PerUser,
                         Runs::AsUser,
                         true,
                         Holds::Nothing,
                         {{"HOME", "{home}"}},
                         "{home}/.local/share/velmora/"},
                    Case{"installed beside a bs.dat",
                         SchedulePlace::PerUser,
                         Runs::AsUser,
                         false,
                         Holds::File,
                         {{"HOME", "{home}"}, {"XDG_DATA_HOME", "{data}"}},
                         "{data}/velmora/"},
                    Case{"installed beside a dangling bs.dat link",
                         SchedulePlace::PerUser,
                         Runs::AsUser,
                         true,
                         Holds::DanglingLink,
                         {{"HOME", "{home}"}},
                         "{home}/.local/share/velmora/"}),
    [](const testing::TestParamInfo<Case>& param) {
        std::string name = param.param.what;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

// A build made for a system-wide install keeps every schedule per user, any
// other beside the program where it may.
TEST(ScheduleLocation, FollowsTheBuildsChoiceOfPlace) {
    EXPECT_EQ(builtSchedulePlace(),
              VELMORA_PER_USER_SCHEDULE ? SchedulePlace::PerUser : SchedulePlace::BesideProgram);
}

// Without a usable $HOME the home comes from the password database.
TEST(ScheduleLocation, TakesTheHomeFromThePasswordDatabaseWithoutHome) {
    TempDir dir;
    const std::string exe = dir.file("bin") + "/";
    fs::create_directory(exe);
    chmod(exe.c_str(), 0555);
    Unprivileged nobody(dir.path().string());
    const passwd* user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    const std::string expected = fs::path(user->pw_dir) / ".local/share/velmora/";

    EXPECT_EQ(scheduleLocation(exe, environment({})), expected);
    EXPECT_EQ(scheduleLocation(exe, environment({{"HOME", ""}})), expected);
    EXPECT_EQ(scheduleLocation(exe, environment({{"HOME", "home"}})), expected);
}

} // namespace
