// The schedules of the scripts that drive the real program:
//
//   ScheduleTool write FILE COUNT SECONDS TITLE RING [STEP]
//       saves COUNT entries at FILE, each due SECONDS from now, titled TITLE
//       and ringing the sound file RING (both UTF-8; with more than one entry
//       each title gets its number); with STEP, each entry after the first
//       is due STEP seconds after the one before. Each is stored as its time
//       of day, as the program stores an entry of its daily timetable: one
//       due a few seconds past midnight fires then, whether the program
//       starts before midnight (its table moves on to the new day at
//       midnight) or after it
//   ScheduleTool journal FILE STATE_DIR COUNT SECONDS TITLE RING
//       leaves in the state folder STATE_DIR the journal that a rewrite in
//       place of FILE, as it stands, to the entries that `write` saves would
//       leave before FILE changes
//   ScheduleTool list FILE
//       prints each whole record of FILE as TITLE|RING in UTF-8, one a line
//   ScheduleTool times FILE
//       prints each whole record of FILE as its time of day, two blanks and
//       its title, "hh:mm:ss  TITLE", one a line
#include "core/AnsiText.h"
#include "core/DateTime.h"
#include "core/SystemClock.h"
#include "tests/support/StoredRecords.h"
#include "tests/support/WriteSchedule.h"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The entries of `write`, from a reading `now` of the clock, each as its time
// of day on the day of `now`.
std::vector<ScheduleEntry> entries(TDateTime now, std::size_t count, double seconds,
                                   const std::string& title, const char* ring, double step) {
    const TDateTime today = dateOf(now);
    const TDateTime due = now + seconds / SecsPerDay;
    std::vector<ScheduleEntry> made;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string numbered = count > 1 ? title + " " + std::to_string(i + 1) : title;
        const TDateTime time = due + static_cast<double>(i) * step / SecsPerDay;
        made.push_back({numbered, today + (time - dateOf(time)), ring});
    }
    return made;
}

void write(const char* file, std::size_t count, double seconds, const std::string& title,
           const char* ring, double step) {
    const TDateTime now = SystemClock().now();
    writeSchedule(file, entries(now, count, seconds, title, ring, step), dateOf(now));
}

void journal(const char* file, std::string stateDir, std::size_t count, double seconds,
             const std::string& title, const char* ring) {
    const TDateTime now = SystemClock().now();
    if (!stateDir.ends_with('/')) {
        stateDir += '/';
    }
    writeJournal(file, stateDir, entries(now, count, seconds, title, ring, 0), dateOf(now));
}

void list(const char* file) {
    for (const StoredRecord& rec : storedRecords(file)) {
        std::printf("%s|%s\n", ansi::toUtf8(AnsiString::ofBytes(rec.title)).c_str(),
                    ansi::toUtf8(AnsiString::ofBytes(rec.ring)).c_str());
    }
}

// The times are stored relative to the day of the save: their fraction of a
// day is the time of day.
void times(const char* file) {
    for (const StoredRecord& rec : storedRecords(file)) {
        std::printf("%s  %s\n", formatTime(rec.stored).c_str(),
                    ansi::toUtf8(AnsiString::ofBytes(rec.title)).c_str());
    }
}

int usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s write FILE COUNT SECONDS TITLE RING [STEP]\n"
                 "       %s journal FILE STATE_DIR COUNT SECONDS TITLE RING\n"
                 "       %s list FILE\n       %s times FILE\n",
                 self, self, self, self);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    try {
        if (command == "write" && (argc == 7 || argc == 8)) {
            write(argv[2], std::stoul(argv[3]), std::stod(argv[4]), argv[5], argv[6],
                  argc == 8 ? std::stod(argv[7]) : 0);
        } else if (command == "journal" && argc == 8) {
            journal(argv[2], argv[3], std::stoul(argv[4]), std::stod(argv[5]), argv[6], argv[7]);
        } else if (command == "list" && argc == 3) {
            list(argv[2]);
        } else if (command == "times" && argc == 3) {
            times(argv[2]);
        } else {
            return usage(argv[0]);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0],
                     ansi::toUtf8(AnsiString::ofBytes(e.what())).c_str());
        return 1;
    }
    return 0;
}
