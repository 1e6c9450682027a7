/*
 * Reduces the command line to a login flag and one action, and writes the texts that answer help
 * and version requests, reporting failure through the return value.
 */
#include "ui/StartOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

StartOptions::StartOptions(int argc, const char* const argv[]) {
    for (int i = 1; i < argc; ++i) {
        // A string_view cannot be built from a null pointer.
        const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        if (arg == "--autostart") {
            // Combines with either action; of --help and --version the first one given wins, since
            // action_ then no longer is Run.
            atLogin_ = true;
        } else if (action_ == Action::Run && arg == "--help") {
            action_ = Action::ShowHelp;
        } else if (action_ == Action::Run && arg == "--version") {
            action_ = Action::ShowVersion;
        }
    }
}

std::string StartOptions::helpText(const std::string& schedule) {
    return "Usage: velmora [--autostart | --help | --version]\n"
           "Velmora sits in the system tray and sounds the chimes of a daily timetable.\n"
           "Velmora 在系统托盘中按时报时。\n"
           "\n"
           "  --autostart  start only if this user has a schedule, as at login\n"
           "  --help       print this help and end\n"
           "  --version    print the version and end\n"
           "Every other argument is ignored.\n"
           "\n"
           "The schedule: " +
           schedule +
           "\n"
           "The manual: man velmora\n";
}

std::string StartOptions::versionText() {
    return "velmora " VELMORA_VERSION "\n";
}

int StartOptions::answer(const std::string& text) {
    // Cleared so that an older error is not reported; a failure that sets none is shown as EIO.
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // Buffered text may fail only when flushed, so both results count.
    if (std::fflush(stdout) == 0 && written) {
        return 0;
    }
    std::fprintf(stderr, "velmora: 无法输出 / cannot write the answer (%s)\n",
                 std::strerror(errno != 0 ? errno : EIO));
    return 1;
}
