// The fault run's stand-in for the program: it opens the schedule the way
// the program does at start (removeLeftovers, then load, with the state
// folder its environment names) and then saves the next generations of the
// table, one after another.
//
//   FaultSaver FILE SAVES
//
// It prints "loaded COUNT GENERATION" once the start is done; with SAVES
// other than 0 it then waits for a byte on its input, and prints
// "saved GENERATION" after each save. SAVES below 0 saves until killed.

#include "core/AnsiText.h"
#include "core/ScheduleFile.h"
#include "core/system/UserFolders.h"
#include "tests/fault/FaultSchedule.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <unistd.h>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE SAVES\n", argv[0]);
        return 2;
    }
    const long saves = std::strtol(argv[2], nullptr, 10);
    try {
        ScheduleFile file(argv[1],
                          stateLocation([](const char* name) { return std::getenv(name); }));
        file.removeLeftovers();
        TItmArray items;
        file.load(items, faultSchedule::Day);
        std::uint32_t generation = faultSchedule::generationOf(items);
        // Made before the start is reported, so that the saves follow the
        // go at once.
        TItmArray next = faultSchedule::table(generation + 1);
        std::printf("loaded %zu %u\n", items.size(), generation);
        std::fflush(stdout);
        if (saves == 0) {
            return 0;
        }
        char go = 0;
        if (read(STDIN_FILENO, &go, 1) != 1) {
            return 3;
        }
        for (long i = 0; saves < 0 || i < saves; ++i) {
            faultSchedule::setGeneration(next, ++generation);
            file.save(next, faultSchedule::Day);
            std::printf("saved %u\n", generation);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0],
                     ansi::toUtf8(AnsiString::ofBytes(e.what())).c_str());
        return 1;
    }
    return 0;
}
