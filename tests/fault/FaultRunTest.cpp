// The fault run: a schedule of 100 000 entries saved while the saver is
// killed at random points, started while a start that finishes a rewrite
// from its journal is killed, then saved against a full disk, the file size
// limit, read-only files and folders, a device node and a directory, and
// started on a disk too full for the journal a kill left. Each part prints
// its table of counts and outcomes.
//
// VELMORA_FAULT_KILLS (at least 30 on saves that replace the file, 50 on
// saves that rewrite it in place, and half as many rounds of killed starts,
// at least 15) and VELMORA_FAULT_SEED choose how many kills and where they
// fall; bench/fault/fault-run.sh runs a long version.

#include "core/EInOutError.h"
#include "core/ScheduleCodec.h"
#include "core/ScheduleFile.h"
#include "core/ScheduleJournal.h"
#include "core/system/FileDescriptor.h"
#include "core/system/FilePaths.h"
#include "tests/fault/FaultSchedule.h"
#include "tests/fault/SaverProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <poll.h>
#include <random>
#include <sched.h>
#include <set>
#include <sstream>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using faultSchedule::Day;
using faultSchedule::Entries;

const std::string saverProgram = FAULT_SAVER;

long fromEnvironment(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

// A copy of the saver in `dir`, which every user may enter.
std::string reachableCopy(const TempDir& dir) {
    const fs::path copy = dir.path() / "FaultSaver";
    fs::copy_file(saverProgram, copy);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return copy.string();
}

// The names in `dir` other than the schedule's own.
std::size_t strayNames(const fs::path& dir, const std::set<std::string>& own) {
    std::size_t n = 0;
    for (const auto& name : namesIn(dir)) {
        n += own.count(name) == 0 ? 1 : 0;
    }
    return n;
}

// The bytes of a generation, keeping the last few made.
class GenerationBytes {
public:
    const std::string& of(std::uint32_t generation) {
        auto it = cache_.find(generation);
        if (it == cache_.end()) {
            if (cache_.size() >= 3) {
                cache_.erase(cache_.begin());
            }
            faultSchedule::setGeneration(table_, generation);
            it = cache_.emplace(generation, savedBytes(table_, Day)).first;
        }
        return it->second;
    }

private:
    TItmArray table_ = faultSchedule::table(1);
    std::map<std::uint32_t, std::string> cache_;
};

struct Start {
    std::size_t count = 0;
    std::uint32_t generation = 0;
};

// Reads the saver's "loaded COUNT GENERATION".
Start startOf(SaverProcess& saver) {
    Start s;
    const auto line = saver.readLine();
    if (line) {
        std::istringstream in(*line);
        std::string word;
        in >> word >> s.count >> s.generation;
    }
    return s;
}

// Where the kills fall: on saves that replace bs.dat in one step, or, in a
// folder that takes no new file, on saves that rewrite it in place. There,
// every other kill is aimed at the rewrite itself: it falls within a fifth
// of a save after the journal appears, mostly while bs.dat is being written,
// where a rewrite without a journal leaves it torn.
struct KillPath {
    const char* name;
    long leastKills;
    bool closedFolder;
};

// Tells when a file is renamed into a folder.
class RenameWatch {
public:
    explicit RenameWatch(const fs::path& folder) : fd_(inotify_init1(IN_CLOEXEC)) {
        if (!fd_ || inotify_add_watch(fd_.get(), folder.c_str(), IN_MOVED_TO) < 0) {
            throw std::system_error(errno, std::generic_category(), "inotify");
        }
    }
    // Whether one was renamed in within `seconds`.
    bool wait(int seconds) {
        pollfd p{fd_.get(), POLLIN, 0};
        return poll(&p, 1, seconds * 1000) == 1;
    }

private:
    FileDescriptor fd_;
};

struct KillCounts {
    long kills = 0;
    long old = 0;
    long fresh = 0;
    long torn = 0;       // neither table once the next start is done
    long tornAtKill = 0; // neither table right after the kill
    long aimed = 0;      // kills aimed at a rewrite in place
    long journalsSeen = 0;
    long leftByKills = 0;
    long leftovers = 0;
    long lost = 0;
    long starts = 0;
    double saveSeconds = 0;
};

// Kills the saver `kills` times at random points of its saves, starting it
// again after each kill. Once the next start is over (its leftovers removed,
// whatever it mends mended, the file loaded) bs.dat must hold the table
// before the killed save or the one after it, and the start must have
// loaded just that. In the closed folder the saver runs as nobody when the
// test runs as root, since root would create files there all the same. Its
// state folder is its own, under the test's directory.
void killDuringSaves(const KillPath& where, long kills, std::mt19937& random, KillCounts& c) {
    TempDir dir;
    const fs::path folder = dir.path() / "schedule";
    const fs::path state = dir.path() / "state";
    fs::create_directory(folder);
    const std::string path = (folder / "bs.dat").string();
    ScheduleFile(path).save(faultSchedule::table(1), Day);
    if (where.closedFolder) {
        ASSERT_EQ(chmod(path.c_str(), 0666), 0);
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    }
    struct Reopen {
        const fs::path& folder;
        ~Reopen() { chmod(folder.c_str(), 0755); }
    } reopen{folder};
    const SaverProcess::Options options{where.closedFolder, state.string()};
    // Run as nobody, the saver may lie where nobody can reach it (a build
    // folder under /root): it runs from a copy in the test's folder.
    const std::string program = where.closedFolder ? reachableCopy(dir) : saverProgram;
    // Names a save may leave that no start may: all but bs.dat beside it, and
    // in the state folder all but the torn files kept there.
    const auto strays = [&] {
        std::size_t n = strayNames(folder, {"bs.dat"});
        if (fs::exists(state)) {
            for (const auto& entry : fs::recursive_directory_iterator(state)) {
                n += entry.is_regular_file() && entry.path().extension() != ".bak" ? 1 : 0;
            }
        }
        return static_cast<long>(n);
    };
    GenerationBytes bytes;

    // Three whole saves give the length of one, over which the kills spread.
    std::uint32_t current = 1;
    {
        SaverProcess saver(program, path, 3, options);
        const Start s = startOf(saver);
        ASSERT_EQ(s.count, Entries);
        ASSERT_EQ(s.generation, current);
        const auto begin = std::chrono::steady_clock::now();
        saver.go();
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(saver.readLine());
        }
        c.saveSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / 3;
        ASSERT_EQ(saver.wait(), 0);
        current += 3;
        ASSERT_TRUE(readBytes(path) == bytes.of(current));
    }
    std::uniform_real_distribution<double> delay(0, 1.5 * c.saveSeconds);
    std::uniform_real_distribution<double> intoTheRewrite(0, 0.2 * c.saveSeconds);

    // The last generation saved whole before the latest kill.
    std::optional<std::uint32_t> killed;
    const auto startChecks = [&](SaverProcess& saver) {
        const Start s = startOf(saver);
        ++c.starts;
        if (killed) {
            const std::string now = readBytes(path);
            if (now == bytes.of(*killed)) {
                ++c.old;
                current = *killed;
            } else if (now == bytes.of(*killed + 1)) {
                ++c.fresh;
                current = *killed + 1;
            } else {
                ++c.torn;
                current = *killed;
            }
        }
        c.lost += s.count == Entries && s.generation == current ? 0 : 1;
        // The start step is over and no save has begun.
        c.leftovers += strays();
    };
    c.kills = kills;
    for (long k = 0; k < kills; ++k) {
        SaverProcess saver(program, path, -1, options);
        startChecks(saver);
        if (where.closedFolder && k % 2 == 1) {
            RenameWatch journal(state / "velmora");
            saver.go();
            ++c.aimed;
            c.journalsSeen += journal.wait(60) ? 1 : 0;
            std::this_thread::sleep_for(std::chrono::duration<double>(intoTheRewrite(random)));
        } else {
            saver.go();
            std::this_thread::sleep_for(std::chrono::duration<double>(delay(random)));
        }
        saver.kill();
        std::uint32_t saved = current;
        while (const auto line = saver.readLine()) {
            if (line->starts_with("saved ")) {
                saved = static_cast<std::uint32_t>(std::stoul(line->substr(6)));
            }
        }
        c.leftByKills += strays();
        const std::string now = readBytes(path);
        c.tornAtKill += now == bytes.of(saved) || now == bytes.of(saved + 1) ? 0 : 1;
        killed = saved;
    }
    SaverProcess saver(program, path, 0, options);
    startChecks(saver);
    EXPECT_EQ(saver.wait(), 0);
}

TEST(FaultRun, AKilledSaveLeavesTheOldOrTheNewFileAndNoLeftovers) {
    const long asked = fromEnvironment("VELMORA_FAULT_KILLS", 0);
    const long seed = fromEnvironment("VELMORA_FAULT_SEED", 20240510);
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    const std::vector<KillPath> paths = {
        {"replaced", 30, false},
        {"in place", 50, true},
    };
    std::vector<KillCounts> counts(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        killDuringSaves(paths[i], std::max(paths[i].leastKills, asked), random, counts[i]);
    }

    std::printf("\nKills during saves: %zu entries (%zu bytes), seed %ld\n", Entries,
                Entries * TItmSize, seed);
    std::printf("%-9s %-9s %-6s %-6s %-5s %-5s %-5s %-13s %-14s %-22s %-12s\n", "path", "one save",
                "kills", "aimed", "old", "new", "torn", "torn at kill", "left by kills",
                "leftovers after start", "lost records");
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const KillCounts& c = counts[i];
        std::printf(
            "%-9s %-9s %-6ld %-6ld %-5ld %-5ld %-5ld %-13ld %-14ld %-22ld %-12ld\n", paths[i].name,
            (std::to_string(std::lround(c.saveSeconds * 1000)) + " ms").c_str(), c.kills, c.aimed,
            c.old, c.fresh, c.torn, c.tornAtKill, c.leftByKills, c.leftovers, c.lost);
    }
    std::printf("\n");
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const KillCounts& c = counts[i];
        EXPECT_EQ(c.old + c.fresh, c.kills) << paths[i].name;
        EXPECT_EQ(c.torn, 0) << paths[i].name;
        EXPECT_EQ(c.leftovers, 0) << paths[i].name;
        EXPECT_EQ(c.lost, 0) << paths[i].name;
        EXPECT_EQ(c.starts, c.kills + 1) << paths[i].name;
        // Every rewrite in place keeps its journal first.
        EXPECT_EQ(c.journalsSeen, c.aimed) << paths[i].name;
    }
}

// Kills while a start finishes a rewrite in place from its journal, in the
// folder that takes no new file. Each round kills a save there once its
// journal is complete, keeps bs.dat as that kill left it (the original),
// then kills the starts that finish the rewrite, one to three of them, each
// at a random point of a start, and lets the next start run to its end.
// Every start finds the copy of the original that the first one kept and
// keeps it; the last leaves the journal's table in bs.dat and loads it.
struct ApplyCounts {
    long rounds = 0;
    long tornOriginals = 0; // rounds whose killed save left bs.dat torn
    long kills = 0;
    long aimed = 0;       // kills aimed at the rewrite, once the copy is kept
    long journalLeft = 0; // kills after which the journal was still there
    long keptSeen = 0;    // kills after which a kept copy was there
    long keptChanged = 0; // ... that was not the original; last starts that left no such copy
    long torn = 0;        // last starts that left bs.dat other than the journal's table
    long lost = 0;        // last starts that loaded other than the journal's table
    long leftovers = 0;   // names left once the last start is done
    double applySeconds = 0;
};

void killWhileApplying(long rounds, std::mt19937& random, ApplyCounts& c) {
    TempDir dir;
    const fs::path folder = dir.path() / "schedule";
    const fs::path state = dir.path() / "state";
    fs::create_directory(folder);
    const std::string path = (folder / "bs.dat").string();
    ScheduleFile(path).save(faultSchedule::table(1), Day);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    struct Reopen {
        const fs::path& folder;
        ~Reopen() { chmod(folder.c_str(), 0755); }
    } reopen{folder};
    const SaverProcess::Options options{true, state.string()};
    const std::string program = reachableCopy(dir);
    GenerationBytes bytes;

    // One whole save makes the state folder, and gives the length of a save.
    std::uint32_t current = 1;
    double saveSeconds = 0;
    {
        SaverProcess saver(program, path, 1, options);
        ASSERT_EQ(startOf(saver).generation, current);
        const auto begin = std::chrono::steady_clock::now();
        saver.go();
        ASSERT_TRUE(saver.readLine());
        saveSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ASSERT_EQ(saver.wait(), 0);
        ++current;
    }
    const ScheduleJournal journal((state / "velmora").string() + "/", resolvedPath(path));
    // The rewrite of the file follows the journal at once and takes a small
    // part of the save; syncing it takes most of the rest.
    std::uniform_real_distribution<double> intoTheRewrite(0, 0.08 * saveSeconds);
    std::uniform_int_distribution<int> killsInARound(1, 3);

    // The first round kills no start: it gives the length of one.
    for (long round = 0; round <= rounds; ++round) {
        std::string original;
        std::uint32_t target = 0;
        while (target == 0) {
            SaverProcess saver(program, path, -1, options);
            ASSERT_EQ(startOf(saver).generation, current);
            RenameWatch renamed(state / "velmora");
            saver.go();
            ASSERT_TRUE(renamed.wait(60)) << "no journal appeared";
            std::this_thread::sleep_for(std::chrono::duration<double>(intoTheRewrite(random)));
            saver.kill();
            while (const auto line = saver.readLine()) {
                if (line->starts_with("saved ")) {
                    current = static_cast<std::uint32_t>(std::stoul(line->substr(6)));
                }
            }
            if (fs::exists(journal.path())) {
                target = current + 1;
                original = readBytes(path);
                c.tornOriginals +=
                    round > 0 && original != bytes.of(current) && original != bytes.of(target) ? 1
                                                                                               : 0;
            } else if (readBytes(path) == bytes.of(current + 1)) {
                // The kill fell after the save had ended but before its line.
                ++current;
            }
        }
        fs::remove(journal.keptCopyPath());

        const int kills = round == 0 ? 0 : killsInARound(random);
        std::uniform_real_distribution<double> intoTheStart(0, 1.5 * c.applySeconds);
        for (int k = 0; k < kills; ++k) {
            // The first kill of a round is aimed at the rewrite itself: it
            // falls once the copy of the original is kept.
            const bool aim = k == 0 && original != bytes.of(target);
            RenameWatch kept(state / "velmora");
            SaverProcess start(program, path, 0, options);
            if (aim) {
                ++c.aimed;
                ASSERT_TRUE(kept.wait(60)) << "no copy of the file was kept";
                std::this_thread::sleep_for(std::chrono::duration<double>(intoTheRewrite(random)));
            } else {
                std::this_thread::sleep_for(std::chrono::duration<double>(intoTheStart(random)));
            }
            start.kill();
            ++c.kills;
            c.journalLeft += fs::exists(journal.path()) ? 1 : 0;
            if (fs::exists(journal.keptCopyPath())) {
                ++c.keptSeen;
                c.keptChanged += readBytes(journal.keptCopyPath()) == original ? 0 : 1;
            }
        }
        const auto begin = std::chrono::steady_clock::now();
        SaverProcess last(program, path, 0, options);
        const Start s = startOf(last);
        EXPECT_EQ(last.wait(), 0);
        if (round == 0) {
            c.applySeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        } else {
            ++c.rounds;
            c.lost += s.count == Entries && s.generation == target ? 0 : 1;
            c.torn += readBytes(path) == bytes.of(target) ? 0 : 1;
            // A file that the killed save had rewritten whole needs no copy.
            const bool keeps = original != bytes.of(target);
            c.keptChanged += keeps != fs::exists(journal.keptCopyPath()) ||
                                     (keeps && readBytes(journal.keptCopyPath()) != original)
                                 ? 1
                                 : 0;
            c.leftovers +=
                static_cast<long>(strayNames(folder, {"bs.dat"}) +
                                  strayNames(state / "velmora", {nameOf(journal.keptCopyPath())}));
        }
        current = target;
    }
}

TEST(FaultRun, AKilledStartKeepsTheFirstCopyOfTheFileAndFinishesTheRewrite) {
    const long rounds = std::max(fromEnvironment("VELMORA_FAULT_KILLS", 0) / 2, 15L);
    const long seed = fromEnvironment("VELMORA_FAULT_SEED", 20240510);
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    ApplyCounts c;
    killWhileApplying(rounds, random, c);

    std::printf("\nKills while a start applies a journal: %zu entries (%zu bytes), seed %ld\n",
                Entries, Entries * TItmSize, seed);
    std::printf("%-7s %-10s %-12s %-6s %-6s %-13s %-15s %-22s %-5s %-5s %-9s\n", "rounds",
                "one start", "torn by save", "kills", "aimed", "journal left", "kept copy seen",
                "kept copy not original", "torn", "lost", "leftovers");
    std::printf("%-7ld %-10s %-12ld %-6ld %-6ld %-13ld %-15ld %-22ld %-5ld %-5ld %-9ld\n\n",
                c.rounds, (std::to_string(std::lround(c.applySeconds * 1000)) + " ms").c_str(),
                c.tornOriginals, c.kills, c.aimed, c.journalLeft, c.keptSeen, c.keptChanged, c.torn,
                c.lost, c.leftovers);
    EXPECT_EQ(c.rounds, rounds);
    EXPECT_GE(c.kills, rounds);
    // Every aimed kill left the kept copy for the next start to keep.
    EXPECT_GE(c.keptSeen, c.aimed);
    EXPECT_EQ(c.keptChanged, 0);
    EXPECT_EQ(c.torn, 0);
    EXPECT_EQ(c.lost, 0);
    EXPECT_EQ(c.leftovers, 0);
}

// What a failing or succeeding save leaves.
struct Outcome {
    std::string result;     // "saved", or the code and message of the error
    std::string after;      // what the schedule's name holds after it
    std::size_t strays = 0; // names the save left in the folder
    std::string skipped;    // why the case could not run here
};

Outcome skip(std::string why) {
    Outcome o;
    o.skipped = std::move(why);
    return o;
}

struct FaultCase {
    const char* fault;
    const char* expectedResult;
    const char* expectedAfter;
    std::function<Outcome(const TempDir& dir)> run;
};

std::string resultOf(ScheduleFile& file, const TItmArray& items) {
    try {
        file.save(items, Day);
    } catch (const EInOutError& e) {
        return std::to_string(e.ErrorCode) + " " + ansi::toUtf8(AnsiString::ofBytes(e.what()));
    }
    return "saved";
}

std::string contentOf(const std::string& path) {
    static GenerationBytes bytes;
    const std::string now = readBytes(path);
    return now == bytes.of(1) ? "old" : now == bytes.of(2) ? "new" : "torn";
}

// Writes generation 1 to bs.dat in `folder` and loads it; `save` then saves
// generation 2 over it and gives the result. A `state` folder, where given,
// is the user's state folder, where the save may leave nothing either.
Outcome saveOver(const fs::path& folder, const std::function<std::string(ScheduleFile&)>& save,
                 const fs::path& state = {}) {
    const std::string path = (folder / "bs.dat").string();
    ScheduleFile(path).save(faultSchedule::table(1), Day);
    const std::set<std::string> before = namesIn(folder);
    ScheduleFile file(path, state.empty() ? std::string() : state.string() + "/");
    TItmArray loaded;
    file.load(loaded, Day);
    Outcome o;
    o.result = save(file);
    o.after = contentOf(path);
    o.strays = strayNames(folder, before) + (fs::exists(state) ? namesIn(state).size() : 0);
    return o;
}

// Mounts a tmpfs of `bytes` at the new folder `at`, in a mount namespace of
// this process's own, so that the mount goes with it; why it cannot, where
// it cannot.
std::optional<std::string> mountSmallDisk(const fs::path& at, std::size_t bytes) {
    if (geteuid() != 0) {
        return "mounting a small tmpfs needs root";
    }
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr)) {
        return std::string("no mount namespace: ") + std::strerror(errno);
    }
    fs::create_directory(at);
    const std::string size = "size=" + std::to_string(bytes);
    if (mount("tmpfs", at.c_str(), "tmpfs", 0, size.c_str()) != 0) {
        return std::string("mount tmpfs: ") + std::strerror(errno);
    }
    return std::nullopt;
}

Outcome fullDisk(const TempDir& dir) {
    const fs::path small = dir.path() / "small";
    if (const auto why = mountSmallDisk(small, Entries * TItmSize + (4 << 20))) {
        return skip(*why);
    }
    Outcome o =
        saveOver(small, [](ScheduleFile& f) { return resultOf(f, faultSchedule::table(2)); });
    umount2(small.c_str(), MNT_DETACH);
    return o;
}

Outcome fileSizeLimit(const TempDir& dir) {
    return saveOver(dir.path(), [](ScheduleFile& f) {
        const auto items = faultSchedule::table(2);
        FileSizeLimit limit(1 << 20);
        return resultOf(f, items);
    });
}

// Saves as nobody when run as root, so that the modes count.
std::string saveAsNobody(const TempDir& dir, ScheduleFile& f) {
    const auto items = faultSchedule::table(2);
    Unprivileged nobody(dir.path().string());
    return resultOf(f, items);
}

Outcome readOnlyFile(const TempDir& dir) {
    return saveOver(dir.path(), [&](ScheduleFile& f) {
        chmod(dir.file("bs.dat").c_str(), 0444);
        return saveAsNobody(dir, f);
    });
}

Outcome readOnlyFolder(const TempDir& dir, mode_t fileMode) {
    const fs::path folder = dir.path() / "ro";
    fs::create_directory(folder);
    Outcome o = saveOver(
        folder,
        [&](ScheduleFile& f) {
            chmod((folder / "bs.dat").c_str(), fileMode);
            chmod(folder.c_str(), 0555);
            return saveAsNobody(dir, f);
        },
        dir.path() / "state");
    chmod(folder.c_str(), 0755);
    return o;
}

// bs.dat is `thing`, or leads to it; the save must leave it as it was.
Outcome notARegularFile(const TempDir& dir, const std::string& thing, bool throughLink) {
    const std::string path = dir.file("bs.dat");
    if (throughLink) {
        fs::create_symlink(thing, path);
    }
    struct stat before {};
    lstat(dir.file(thing).c_str(), &before);
    const std::set<std::string> names = namesIn(dir.path());
    ScheduleFile file(path);
    TItmArray loaded;
    file.load(loaded, Day);
    Outcome o;
    o.result = resultOf(file, faultSchedule::table(2));
    struct stat after {};
    const bool same = lstat(dir.file(thing).c_str(), &after) == 0 &&
                      after.st_ino == before.st_ino && after.st_mode == before.st_mode &&
                      after.st_rdev == before.st_rdev;
    o.after = same ? "as it was" : "changed";
    o.strays = strayNames(dir.path(), names);
    return o;
}

Outcome linkToDevice(const TempDir& dir) {
    fs::create_directory(dir.path() / "dev");
    if (mknod(dir.file("dev/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        return skip(std::string("mknod: ") + std::strerror(errno) + " (needs root)");
    }
    return notARegularFile(dir, "dev/null", true);
}

Outcome linkToFifo(const TempDir& dir) {
    mkfifo(dir.file("fifo").c_str(), 0666);
    return notARegularFile(dir, "fifo", true);
}

Outcome directory(const TempDir& dir) {
    fs::create_directory(dir.path() / "bs.dat");
    writeBytes(dir.file("bs.dat/inside"), "kept");
    Outcome o = notARegularFile(dir, "bs.dat", false);
    if (readBytes(dir.file("bs.dat/inside")) != "kept") {
        o.after = "changed";
    }
    return o;
}

TEST(FaultRun, EachFaultFailsCleanlyOrSavesWhole) {
    const std::string accessDenied = "5 文件存取错误";
    const std::string diskFull = "101 磁盘已满";
    const std::vector<FaultCase> cases = {
        {"full disk (small tmpfs)", diskFull.c_str(), "old", fullDisk},
        {"file size limit (1 MiB)", diskFull.c_str(), "old", fileSizeLimit},
        {"read-only bs.dat", accessDenied.c_str(), "old", readOnlyFile},
        {"read-only folder", "saved", "new",
         [](const TempDir& d) { return readOnlyFolder(d, 0666); }},
        {"read-only folder and bs.dat", accessDenied.c_str(), "old",
         [](const TempDir& d) { return readOnlyFolder(d, 0444); }},
        {"link to a device node", accessDenied.c_str(), "as it was", linkToDevice},
        {"link to a FIFO", accessDenied.c_str(), "as it was", linkToFifo},
        {"directory named bs.dat", accessDenied.c_str(), "as it was", directory},
    };
    std::printf("\nFaults: %zu entries saved over %zu\n", Entries, Entries);
    std::printf("%-30s %-22s %-12s %-8s %s\n", "fault", "result", "bs.dat after", "strays",
                "as expected");
    for (const FaultCase& c : cases) {
        TempDir dir;
        const Outcome o = c.run(dir);
        if (!o.skipped.empty()) {
            std::printf("%-30s skipped: %s\n", c.fault, o.skipped.c_str());
            continue;
        }
        const bool expected =
            o.result == c.expectedResult && o.after == c.expectedAfter && o.strays == 0;
        std::printf("%-30s %-22s %-12s %-8zu %s\n", c.fault, o.result.c_str(), o.after.c_str(),
                    o.strays, expected ? "yes" : "NO");
        EXPECT_EQ(o.result, c.expectedResult) << c.fault;
        EXPECT_EQ(o.after, c.expectedAfter) << c.fault;
        EXPECT_EQ(o.strays, 0u) << c.fault;
    }
    std::printf("\n");
}

// A start on a disk so full that the journal a kill left cannot be written
// back to bs.dat: the table holds the journal's entries, the newest the user
// saved, and the journal stays; once there is room again, one save leaves
// bs.dat with the table and nothing else.
struct FullStart {
    std::string atStart;    // the load's error
    std::size_t loaded = 0; // entries in the table
    std::uint32_t generation = 0;
    bool journalStayed = false;
    std::string afterSave; // what bs.dat holds after one save
    bool journalGone = false;
    long lost = 0; // entries of the journal or the table not in bs.dat at the end
    std::string skipped;
};

FullStart fullDiskAtStart(const TempDir& dir, bool closedFolder) {
    FullStart o;
    const fs::path small = dir.path() / "small";
    // Room for bs.dat, its journal and one copy more, as the save needs.
    if (const auto why = mountSmallDisk(small, 3 * Entries * TItmSize + (4 << 20))) {
        o.skipped = *why;
        return o;
    }
    const fs::path folder = small / "schedule";
    const fs::path state = small / "state";
    fs::create_directory(folder);
    fs::create_directory(state);
    const std::string path = (folder / "bs.dat").string();
    ScheduleFile(path).save(faultSchedule::table(1), Day);
    if (closedFolder) {
        chmod(path.c_str(), 0666);
        chmod(folder.c_str(), 0555);
        chown(state.c_str(), Unprivileged::nobody, Unprivileged::nobody);
    }
    chmod(state.c_str(), 0700);
    const auto asTheUser = [&](const std::function<void()>& action) {
        std::optional<Unprivileged> nobody;
        if (closedFolder) {
            nobody.emplace(small.string());
        }
        action();
    };
    const ScheduleJournal journal(state.string() + "/", resolvedPath(path));
    const TItmArray saved = faultSchedule::table(2);
    asTheUser([&] {
        const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
        journal.write(file.get(), Entries * TItmSize,
                      [&](ByteSink& out) { ScheduleCodec(Day).encode(saved, out); });
    });
    {
        const std::string filler = (small / "filler").string();
        const FileDescriptor fd(open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        const std::string block(1 << 16, '\0');
        while (write(fd.get(), block.data(), block.size()) > 0) {
        }
    }

    ScheduleFile file(path, state.string() + "/");
    TItmArray items;
    asTheUser([&] {
        try {
            file.load(items, Day);
            o.atStart = "loaded";
        } catch (const EInOutError& e) {
            o.atStart = std::to_string(e.ErrorCode) + " " + ansi::toUtf8(e.message());
        }
    });
    o.loaded = items.size();
    o.generation = faultSchedule::generationOf(items);
    o.journalStayed = fs::exists(journal.path());

    fs::remove(small / "filler");
    if (items.size() == Entries) {
        faultSchedule::setGeneration(items, 3);
        asTheUser([&] { o.afterSave = resultOf(file, items); });
    }
    static GenerationBytes bytes;
    const std::string now = readBytes(path);
    o.afterSave += now == bytes.of(3)   ? ", the table"
                   : now == bytes.of(2) ? ", the journal's"
                                        : ", other";
    o.journalGone = !fs::exists(journal.path());
    o.lost = now == bytes.of(3) ? 0 : static_cast<long>(Entries);
    chmod(folder.c_str(), 0755);
    umount2(small.c_str(), MNT_DETACH);
    return o;
}

TEST(FaultRun, AFullDiskAtStartKeepsTheJournalsEntries) {
    std::printf("\nA full disk at start: a journal of %zu entries that cannot be written back\n",
                Entries);
    std::printf("%-14s %-50s %-8s %-10s %-14s %-28s %-13s %s\n", "folder", "at start", "entries",
                "generation", "journal stays", "after room and one save", "journal gone", "lost");
    for (const bool closed : {false, true}) {
        TempDir dir;
        const FullStart o = fullDiskAtStart(dir, closed);
        const char* name = closed ? "takes no file" : "takes a file";
        if (!o.skipped.empty()) {
            std::printf("%-14s skipped: %s\n", name, o.skipped.c_str());
            continue;
        }
        std::printf("%-14s %-50s %-8zu %-10u %-14s %-28s %-13s %ld\n", name, o.atStart.c_str(),
                    o.loaded, o.generation, o.journalStayed ? "yes" : "no", o.afterSave.c_str(),
                    o.journalGone ? "yes" : "no", o.lost);
        EXPECT_EQ(o.atStart, "101 上次保存尚未写入磁盘，将在下次保存时完成") << name;
        EXPECT_EQ(o.loaded, Entries) << name;
        EXPECT_EQ(o.generation, 2u) << name;
        EXPECT_TRUE(o.journalStayed) << name;
        EXPECT_EQ(o.afterSave, "saved, the table") << name;
        EXPECT_TRUE(o.journalGone) << name;
        EXPECT_EQ(o.lost, 0) << name;
    }
    std::printf("\n");
}

} // namespace
