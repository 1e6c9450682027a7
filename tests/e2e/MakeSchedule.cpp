// Writes a bs.dat for the end-to-end and footprint runs:
//
//   MakeSchedule FILE COUNT SECONDS TITLE RING
//
// COUNT entries, each due SECONDS from now, titled TITLE (UTF-8) and ringing
// the sound file RING. With more than one entry each title gets its number.
#include "core/AnsiText.h"
#include "core/ItemTable.h"
#include "core/ScheduleFile.h"
#include "core/SystemClock.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char* argv[]) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s FILE COUNT SECONDS TITLE RING\n", argv[0]);
        return 2;
    }
    try {
        const SystemClock clock;
        const std::size_t count = std::stoul(argv[2]);
        const TDateTime due = clock.now() + std::stod(argv[3]) / SecsPerDay;
        const std::string title = argv[4];
        ItemTable itms;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string numbered = count > 1 ? title + " " + std::to_string(i + 1) : title;
            itms.replace(itms.append(), ansi::fromUtf8(numbered), due, argv[5]);
        }
        ScheduleFile(argv[1]).save(itms.entries(), dateOf(clock.now()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], ansi::toUtf8(e.what()).c_str());
        return 1;
    }
    return 0;
}
