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

// Whom the executable's folder, or the bs.dat in it, belongs to: the user who
// runs the program, or another one (root for a user, a user for root).
enum class Owner { Runner, Other };

struct Case {
    const char* what;
    SchedulePlace place;
    Runs runs;
    Owner folderOwner;
    bool userMayCreateFiles;
    Holds holds;
    Owner fileOwner;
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

// The user ID of an owner in a case: the lesser user runs as nobody under
// root, root as itself; the other is the one of the two that does not run.
// Without root only the runner's own cases run.
uid_t ownerId(Runs runs, Owner owner) {
    if (geteuid() != 0) {
        return geteuid();
    }
    const bool nobody = (runs == Runs::AsUser) == (owner == Owner::Runner);
    return nobody ? Unprivileged::nobody : 0;
}

class ScheduleLocationTest : public testing::TestWithParam<Case> {
protected:
    ~ScheduleLocationTest() override { chmod(exe.c_str(), 0755); }

    // A folder for the executable, owned as the case says: open to the user
    // who runs the program, or one that no user but root may create files
    // in, like /usr/bin.
    void makeExecutableFolder(const Case& c) {
        fs::create_directory(exe);
        if (c.holds == Holds::File) {
            std::ofstream(exe + "bs.dat").put('\0');
        } else if (c.holds == Holds::DanglingLink) {
            fs::create_symlink(dir.file("elsewhere/bs.dat"), exe + "bs.dat");
        }
        if (c.holds != Holds::Nothing) {
            ASSERT_EQ(lchown((exe + "bs.dat").c_str(), ownerId(c.runs, c.fileOwner), -1), 0);
        }
        ASSERT_EQ(chown(exe.c_str(), ownerId(c.runs, c.folderOwner), -1), 0);
        chmod(exe.c_str(), c.userMayCreateFiles ? 0777 : 0555);
    }

    TempDir dir;
    std::string exe = dir.file("bin") + "/";
    std::string home = dir.file("home");
    std::string data = dir.file("data");
};

TEST_P(ScheduleLocationTest, PicksTheFolderOfTheSchedule) {
    const Case& c = GetParam();
    const bool other =
        c.folderOwner == Owner::Other || (c.holds != Holds::Nothing && c.fileOwner == Owner::Other);
    if ((c.runs == Runs::AsRoot || other) && geteuid() != 0) {
        GTEST_SKIP() << "runs only as root, who can be one user and give files to another";
    }
    makeExecutableFolder(c);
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

constexpr auto User = Runs::AsUser;
constexpr auto Root = Runs::AsRoot;
constexpr auto Own = Owner::Runner;
constexpr auto Others = Owner::Other;
constexpr bool Open = true;
constexpr bool Closed = false;
constexpr auto Beside = SchedulePlace::BesideProgram;
constexpr auto PerUser = SchedulePlace::PerUser;
const std::map<std::string, std::string> justHome{{"HOME", "{home}"}};
const std::map<std::string, std::string> dataSet{{"HOME", "{home}"}, {"XDG_DATA_HOME", "{data}"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleLocationTest,
    testing::Values(
        // A folder of the user's own: the schedule is kept beside the program.
        Case{"a build or home folder", Beside, User, Own, Open, Holds::Nothing, Own, justHome,
             "{exe}"},
        Case{"a build folder, a data folder set", Beside, User, Own, Open, Holds::Nothing, Own,
             dataSet, "{exe}"},
        Case{"an own folder that holds an own bs.dat", Beside, User, Own, Open, Holds::File, Own,
             dataSet, "{exe}"},
        Case{"a closed own folder that holds an own bs.dat", Beside, User, Own, Closed, Holds::File,
             Own, dataSet, "{exe}"},
        Case{"a closed own folder that holds an own dangling bs.dat link", Beside, User, Own,
             Closed, Holds::DanglingLink, Own, dataSet, "{exe}"},
        Case{"root's own closed folder, root runs it", Beside, Root, Own, Closed, Holds::Nothing,
             Own, justHome, "{exe}"},
        // Anything else: the user's data folder.
        Case{"a closed own folder, a data folder set", Beside, User, Own, Closed, Holds::Nothing,
             Own, dataSet, "{data}/velmora/"},
        Case{"a closed own folder, a data folder with a slash",
             Beside,
             User,
             Own,
             Closed,
             Holds::Nothing,
             Own,
             {{"HOME", "{home}"}, {"XDG_DATA_HOME", "{data}/"}},
             "{data}/velmora/"},
        Case{"a closed own folder, no data folder set", Beside, User, Own, Closed, Holds::Nothing,
             Own, justHome, "{home}/.local/share/velmora/"},
        Case{"a closed own folder, an empty data folder",
             Beside,
             User,
             Own,
             Closed,
             Holds::Nothing,
             Own,
             {{"HOME", "{home}"}, {"XDG_DATA_HOME", ""}},
             "{home}/.local/share/velmora/"},
        Case{"a closed own folder, a relative data folder",
             Beside,
             User,
             Own,
             Closed,
             Holds::Nothing,
             Own,
             {{"HOME", "{home}"}, {"XDG_DATA_HOME", "data"}},
             "{home}/.local/share/velmora/"},
        Case{"a closed own folder, a home with a slash",
             Beside,
             User,
             Own,
             Closed,
             Holds::Nothing,
             Own,
             {{"HOME", "{home}/"}},
             "{home}/.local/share/velmora/"},
        Case{"a system install", Beside, User, Others, Closed, Holds::Nothing, Others, dataSet,
             "{data}/velmora/"},
        Case{"a system install that holds its installer's bs.dat", Beside, User, Others, Closed,
             Holds::File, Others, dataSet, "{data}/velmora/"},
        Case{"another user's folder open to all", Beside, User, Others, Open, Holds::Nothing,
             Others, justHome, "{home}/.local/share/velmora/"},
        Case{"another user's open folder that holds an own bs.dat", Beside, User, Others, Open,
             Holds::File, Own, dataSet, "{data}/velmora/"},
        Case{"an own folder that holds another user's bs.dat", Beside, User, Own, Open, Holds::File,
             Others, dataSet, "{data}/velmora/"},
        Case{"an own folder that holds another user's bs.dat link", Beside, User, Own, Open,
             Holds::DanglingLink, Others, dataSet, "{data}/velmora/"},
        Case{"root runs a copy in another user's folder", Beside, Root, Others, Open,
             Holds::Nothing, Others, justHome, "{home}/.local/share/velmora/"},
        Case{"root runs it beside another user's bs.dat", Beside, Root, Own, Open, Holds::File,
             Others, dataSet, "{data}/velmora/"},
        // Installed for every user: the executable's folder is never used,
        // whatever it holds and whoever may write to it.
        Case{"installed, root runs it", PerUser, Root, Own, Closed, Holds::Nothing, Own, justHome,
             "{home}/.local/share/velmora/"},
        Case{"installed, root runs it beside a bs.dat", PerUser, Root, Own, Closed, Holds::File,
             Own, dataSet, "{data}/velmora/"},
        Case{"installed in an open folder", PerUser, User, Own, Open, Holds::Nothing, Own, justHome,
             "{home}/.local/share/velmora/"},
        Case{"installed beside a bs.dat", PerUser, User, Own, Closed, Holds::File, Own, dataSet,
             "{data}/velmora/"},
        Case{"installed beside a dangling bs.dat link", PerUser, User, Own, Open,
             Holds::DanglingLink, Own, justHome, "{home}/.local/share/velmora/"}),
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

// The start at login asks whether the user has a schedule at all: any bs.dat
// counts, and so does a folder that cannot be looked into, so that the
// program starts and says what it finds.
TEST(ScheduleLocation, TellsWhetherAFolderHoldsASchedule) {
    TempDir dir;
    const std::string folder = dir.file("data") + "/";
    EXPECT_FALSE(holdsSchedule(folder)) << "a missing folder";
    fs::create_directory(folder);
    EXPECT_FALSE(holdsSchedule(folder)) << "an empty folder";
    fs::create_symlink(dir.file("elsewhere"), folder + "bs.dat");
    EXPECT_TRUE(holdsSchedule(folder)) << "a dangling link";
    fs::remove(folder + "bs.dat");
    std::ofstream(folder + "bs.dat").put('\0');
    EXPECT_TRUE(holdsSchedule(folder)) << "a file";
    EXPECT_FALSE(holdsSchedule(folder + "bs.dat/")) << "a file for a folder";

    chmod(folder.c_str(), 0);
    {
        Unprivileged nobody(dir.path().string());
        EXPECT_TRUE(holdsSchedule(folder)) << "a folder that cannot be looked into";
    }
    chmod(folder.c_str(), 0755);
}

} // namespace
