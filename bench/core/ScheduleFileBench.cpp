// Loading and saving bs.dat, each beside a plain read() or write() of the
// same number of bytes in the same directory, so that the figures show what
// the schedule file adds to the system calls it cannot do without.
//
// A save syncs its temporary file to disk before the rename and cannot be
// measured without that, so it is set against two references: a plain write
// and a plain write with fsync. The second is the fair comparison; the first
// shows how much of a save is the sync. Loads read a file that was just
// written, so they measure reads from the page cache, as does the plain read.
// Wall-clock time is reported throughout, since waiting for the disk takes
// no CPU time.
//
// A load and a plain read both go into fresh memory, as the program's one
// load at its start does: the allocator is kept from holding on to a freed
// table for the next round (glibc raises its threshold for fresh pages past
// a block of up to 32 MiB once it is freed, and would hand the next round the
// same pages, already mapped).
//
// A save after a load that ran out of memory keeps the old file as
// bs.dat.bak first. BM_ScheduleFileSaveKeepingBackup measures such a save of
// a small table over a sparse file of 40 GB, set against BM_ScheduleFileSave
// of the same table: the backup is a hard link, so it should add next to
// nothing in time, and the backup_kib counter shows it takes no disk.

#include "core/ScheduleFile.h"
#include "core/system/DescriptorSink.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

constexpr TDateTime Today = 45422;

[[maybe_unused]] const bool freshTables = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;

// A file in the benchmarks' folder, made on first use and removed with its
// files at exit.
std::string benchFile(const std::string& name) {
    static const TempDir dir;
    return dir.file(name);
}

TItmArray makeTable(std::size_t n) {
    TItmArray items;
    items.reserveRoomToGrow(n);
    for (std::size_t i = 0; i < n; ++i) {
        TItm it{};
        it.title.assign("entry " + std::to_string(i));
        it.time = Today + static_cast<double>(i % 86400) / 86400;
        it.ring.assign("/home/user/sounds/ring-" + std::to_string(i % 10) + ".wav");
        items.push_back(it);
    }
    return items;
}

// The records of the table one after another, as a file of its size holds them.
std::string imageOf(const TItmArray& items) {
    std::string image;
    image.reserve(items.size() * TItmSize);
    for (const TItm& it : items) {
        image.append(reinterpret_cast<const char*>(&it), TItmSize);
    }
    return image;
}

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void writeAll(int fd, const char* data, std::size_t size) {
    DescriptorSink(fd).write(data, size);
}

void readAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = read(fd, data, size);
        if (n <= 0) {
            fail("read");
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::size_t entriesOf(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0));
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * state.range(0) *
                            static_cast<std::int64_t>(TItmSize));
}

void BM_ScheduleFileLoad(benchmark::State& state) {
    const std::string path = benchFile("load.dat");
    ScheduleFile(path).save(makeTable(entriesOf(state)), Today);
    for (auto _ : state) {
        ScheduleFile file(path);
        TItmArray items;
        file.load(items, Today);
        benchmark::DoNotOptimize(items.size());
    }
    setBytes(state);
    unlink(path.c_str());
}

// The reference for a load: open, read into a fresh buffer, close.
void BM_PlainRead(benchmark::State& state) {
    const std::string path = benchFile("read.dat");
    const std::size_t size = entriesOf(state) * TItmSize;
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        writeAll(fd, imageOf(makeTable(entriesOf(state))).data(), size);
        close(fd);
    }
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            fail("open");
        }
        auto buf = std::make_unique_for_overwrite<char[]>(size);
        readAll(fd, buf.get(), size);
        close(fd);
        benchmark::DoNotOptimize(buf.get());
    }
    setBytes(state);
    unlink(path.c_str());
}

void BM_ScheduleFileSave(benchmark::State& state) {
    const std::string path = benchFile("save.dat");
    const auto table = makeTable(entriesOf(state));
    ScheduleFile file(path);
    for (auto _ : state) {
        file.save(table, Today);
    }
    setBytes(state);
    unlink(path.c_str());
}

// Loads `file` with the address space limited to what the process uses now
// and 1 GiB more, as under `ulimit -v`, so that a huge file runs it out of
// memory.
void loadOutOfMemory(ScheduleFile& file) {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    rlimit old{};
    getrlimit(RLIMIT_AS, &old);
    const rlimit tight{pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 30),
                       old.rlim_max};
    if (setrlimit(RLIMIT_AS, &tight) != 0) {
        fail("setrlimit");
    }
    TItmArray items;
    bool ranOut = false;
    try {
        file.load(items, Today);
    } catch (const std::bad_alloc&) {
        ranOut = true;
    }
    setrlimit(RLIMIT_AS, &old);
    if (!ranOut) {
        throw std::runtime_error("the load did not run out of memory");
    }
}

void BM_ScheduleFileSaveKeepingBackup(benchmark::State& state) {
    const std::string path = benchFile("huge.dat");
    const auto table = makeTable(entriesOf(state));
    constexpr off_t hugeSize = off_t{TItmSize} * 121'951'219; // 40 GB of whole records
    struct stat backup {};
    for (auto _ : state) {
        state.PauseTiming();
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ftruncate(fd, hugeSize) != 0 || close(fd) != 0) {
            fail("make the sparse file");
        }
        ScheduleFile file(path);
        loadOutOfMemory(file);
        state.ResumeTiming();
        file.save(table, Today);
        state.PauseTiming();
        if (stat((path + ".bak").c_str(), &backup) != 0 || backup.st_size != hugeSize) {
            fail("the backup");
        }
        unlink((path + ".bak").c_str());
        state.ResumeTiming();
    }
    state.counters["backup_kib"] = static_cast<double>(backup.st_blocks) / 2;
    unlink(path.c_str());
}

// The references for a save: create a file, write the table's image, and
// close it, with or without an fsync before the close. The previous file is
// removed outside the timed region.
template <bool Sync> void BM_PlainWrite(benchmark::State& state) {
    const std::string path = benchFile("write.dat");
    const std::string image = imageOf(makeTable(entriesOf(state)));
    for (auto _ : state) {
        state.PauseTiming();
        unlink(path.c_str());
        state.ResumeTiming();
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            fail("open");
        }
        writeAll(fd, image.data(), image.size());
        if (Sync && fsync(fd) != 0) {
            fail("fsync");
        }
        close(fd);
    }
    setBytes(state);
    unlink(path.c_str());
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_ScheduleFileLoad)->Apply(sizes);
BENCHMARK(BM_PlainRead)->Apply(sizes);
BENCHMARK(BM_ScheduleFileSave)->Apply(sizes);
BENCHMARK(BM_ScheduleFileSaveKeepingBackup)
    ->Arg(1'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PlainWrite<true>)->Name("BM_PlainWriteFsync")->Apply(sizes);
BENCHMARK(BM_PlainWrite<false>)->Name("BM_PlainWrite")->Apply(sizes);
