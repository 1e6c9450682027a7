/*
 * Feeds argument lists to the option reader and compares the action and the login flag it arrives
 * at, then checks the help and version texts. The parameterised cases share one test body, which
 * builds a command line as main would receive it; the texts come from static functions and need no
 * command line.
 */
#include "ui/StartOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One command line, without the program's name, and what must be read from it. The description
// also becomes the test's name.
struct Case {
    const char* what;
    std::vector<const char*> args;
    StartOptions::Action action;
    bool atLogin;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class StartOptionsTest : public testing::TestWithParam<Case> {};

TEST_P(StartOptionsTest, ReadsItsOwnOptionsAndIgnoresTheRest) {
    const Case& c = GetParam();
    std::vector<const char*> argv{"velmora"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(nullptr);

    // The closing null is in the array but not in the count: for "--help" alone the vector holds 3
    // entries and the count is 2.
    const StartOptions options(static_cast<int>(argv.size()) - 1, argv.data());

    EXPECT_EQ(options.action(), c.action);
    EXPECT_EQ(options.atLogin(), c.atLogin);
}

using Action = StartOptions::Action;

// The action and the login flag are independent: "--autostart --help" gives both. Unknown
// arguments are passed over without ending the search, and neither does "--", so a "--help" after
// it still counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartOptionsTest,
    testing::Values(Case{"nothing", {}, Action::Run, false},
                    Case{"help", {"--help"}, Action::ShowHelp, false},
                    Case{"version", {"--version"}, Action::ShowVersion, false},
                    Case{"autostart", {"--autostart"}, Action::Run, true},
                    Case{"the first of help and version decides",
                         {"--version", "--help"},
                         Action::ShowVersion,
                         false},
                    Case{"help after another argument",
                         {"file.dat", "--help", "--version"},
                         Action::ShowHelp,
                         false},
                    Case{"help at login", {"--autostart", "--help"}, Action::ShowHelp, true},
                    // Short forms, abbreviations, options with values and Qt's own options
                    // are no options of the program's.
                    Case{"look-alikes",
                         {"-h", "-v", "-V", "--hel", "--helpme", "--help=1", "--version=2",
                          "--autostart=no", "help", "-autostart", "--Help", ""},
                         Action::Run,
                         false},
                    Case{"Qt's options",
                         {"-style", "windows", "-qwindowtitle", "X", "-reverse"},
                         Action::Run,
                         false},
                    Case{"after a double dash", {"--", "--help"}, Action::ShowHelp, false}),
    [](const testing::TestParamInfo<Case>& param) {
        // Test names may hold only letters, digits and underscores, so "Qt's options" becomes
        // "Qt_s_options". Two descriptions must still differ after this. The cast is needed
        // because isalnum is undefined for negative values.
        std::string name = param.param.what;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

// The usage names the program, its options, the schedule of the user who
// asks and the manual; the version line names the project's version.
TEST(StartOptions, SaysWhatTheProgramIsAndWhereItsScheduleLives) {
    const std::string help = StartOptions::helpText("/home/someone/.local/share/velmora/bs.dat");

    EXPECT_TRUE(help.starts_with("Usage: velmora [--autostart | --help | --version]\n")) << help;
    // The parts may stand in any order, but the line breaks around the schedule require it to have
    // a line to itself.
    for (const char* part :
         {"system tray", "--autostart", "--help", "--version", "ignored",
          "\nThe schedule: /home/someone/.local/share/velmora/bs.dat\n", "man velmora"}) {
        EXPECT_NE(help.find(part), std::string::npos) << "the help does not say " << part;
    }
    EXPECT_TRUE(help.ends_with("\n"));
    // The version is joined to its neighbours at compile time, so the macro has to be a string
    // literal.
    EXPECT_EQ(StartOptions::versionText(), "velmora " VELMORA_VERSION "\n");
}

} // namespace
