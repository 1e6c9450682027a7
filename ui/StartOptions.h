#pragma once

#include <string>

// What a start is asked on its command line. Three options are read, each as
// a whole argument, and every other argument is ignored: --help and --version
// print their text and end the start (the first of the two decides), and
// --autostart marks the start that the session makes at login.
class StartOptions {
public:
    enum class Action { Run, ShowHelp, ShowVersion };

    StartOptions(int argc, const char* const argv[]);

    Action action() const { return action_; }
    // Started by the session at login (--autostart): only a user who has a
    // schedule gets the program, and such a start shows no window of its own
    // accord.
    bool atLogin() const { return atLogin_; }

    // The usage that --help prints: what the program is, its options, where
    // `schedule`, this user's schedule, lives and where the manual is.
    static std::string helpText(const std::string& schedule);
    // The program's name and version, as --version prints them.
    static std::string versionText();
    // Writes `text` on standard output: 0 when all of it was written, 1 with
    // a line on standard error when not (a full disk, a closed pipe).
    static int answer(const std::string& text);

private:
    Action action_ = Action::Run;
    bool atLogin_ = false;
};
