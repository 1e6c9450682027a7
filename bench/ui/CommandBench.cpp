// The editor's and the list's commands on a long schedule, each with its save
// and with the events it leaves for the window handled, as a user sees them
// with the window open. The per-entry counter stays flat from 10 000 to
// 100 000 entries for a command whose cost grows linearly, and falls for one
// that grows more slowly.
//
// Then the first add after a start with a million entries, beside the first
// save alone of the same table: the load leaves the table room to grow, so
// the add moves no entry and costs about what its save costs. Each round
// starts the window afresh over the same schedule and times the command from
// the click until the schedule is saved; view_ms is how long the list then
// takes to follow, and peak_growth how far the resident memory rose over
// both above what it was before, as a fraction.
#include "bench/ui/BenchForm.h"
#include "tests/support/FakeMediaPlayer.h"
#include "tests/support/RunUntilIdle.h"
#include "tests/support/SettableClock.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteSchedule.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

const SettableClock noon(encodeDateTime({2026, 12, 15, 12, 0, 0, 0}));

// The window is open and only the command runs: the tick has its own benchmark.
void openWindow(BenchForm& f) {
    f->Timer1->stop();
    f->Show();
    runUntilIdle();
}

void perEntry(benchmark::State& state, std::size_t count) {
    state.SetComplexityN(static_cast<std::int64_t>(count));
    state.counters["per_entry"] = benchmark::Counter(static_cast<double>(count),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// Runs `command` on the open window over a schedule of the benchmark's size,
// each time with the events it leaves handled when `handleEvents` is set.
template <class Command>
void onOpenWindow(benchmark::State& state, bool handleEvents, Command command) {
    const auto count = static_cast<std::size_t>(state.range(0));
    BenchForm f(count, noon);
    openWindow(f);
    for (auto _ : state) {
        command(f, count);
        if (handleEvents) {
            runUntilIdle();
        }
    }
    perEntry(state, count);
}

// "删除" on the first row after its confirmation: the first row is the
// costliest, as every entry behind it moves up.
void BM_DeleteFirst(benchmark::State& state) {
    onOpenWindow(state, true, [](BenchForm& f, std::size_t) {
        f->ListView1->setItemIndex(0);
        f->curidx = f->ListView1->ItemIndex();
        f->itms.remove(static_cast<std::size_t>(f->curidx));
        f->sv();
    });
}

// "修改" on a row in the middle, then a save in modify mode.
void BM_Modify(benchmark::State& state) {
    int round = 0;
    onOpenWindow(state, true, [&round](BenchForm& f, std::size_t count) {
        f->ListView1->setItemIndex(static_cast<int>(count / 2));
        f->N1Click();
        f->Edit1->setText(QStringLiteral("改过 %1").arg(++round));
        f->Button2Click();
    });
}

// A save in add mode: one entry and one row more.
void BM_Add(benchmark::State& state) {
    int round = 0;
    onOpenWindow(state, true, [&round](BenchForm& f, std::size_t) {
        f->Edit1->setText(QStringLiteral("新的 %1").arg(++round));
        f->Edit2->setText(QStringLiteral("/usr/share/sounds/新.wav"));
        f->Button2Click();
    });
}

// The save alone, which each command above includes: the file I/O.
void BM_SaveOnly(benchmark::State& state) {
    onOpenWindow(state, false, [](BenchForm& f, std::size_t) { f->sv(); });
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();
}

// A schedule written once, which each round's window loads afresh: bs.dat
// is a link to the schedule as written, and a save puts a new file in its
// place, which the next round removes.
class WrittenSchedule {
public:
    WrittenSchedule(std::size_t count, const Clock& clock) {
        const TDateTime now = clock.now();
        writeSchedule(written_, benchSchedule(count, now), dateOf(now));
    }

    std::unique_ptr<TForm1> open(const Clock& clock) const {
        const std::string file = dir_.file("bs.dat");
        unlink(file.c_str());
        if (link(written_.c_str(), file.c_str()) != 0) {
            throw std::runtime_error("cannot link the schedule");
        }
        return std::make_unique<TForm1>(dir_.path().string() + "/",
                                        std::make_unique<FakeMediaPlayer>(), clock);
    }

private:
    TempDir dir_;
    std::string written_ = dir_.file("written.dat");
};

// A field of /proc/self/status, in KiB.
double statusKib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) {
            return std::stod(line.substr(field.size()));
        }
    }
    throw std::runtime_error("no " + field + " in /proc/self/status");
}

// Runs `command` on a window just started over a schedule of the
// benchmark's size, its texts typed in.
template <class Command> void firstCommand(benchmark::State& state, Command command) {
    static const WrittenSchedule schedule(static_cast<std::size_t>(state.range(0)), noon);
    double growth = 0;
    double viewMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            const std::unique_ptr<TForm1> form = schedule.open(noon);
            form->Timer1->stop();
            form->Show();
            runUntilIdle();
            form->Edit1->setText(QStringLiteral("新的"));
            form->Edit2->setText(QStringLiteral("/usr/share/sounds/新.wav"));
            // The peak starts again from the memory resident now.
            std::ofstream("/proc/self/clear_refs") << "5";
            const double before = statusKib("VmRSS:");
            state.ResumeTiming();
            command(*form);
            state.PauseTiming();
            const auto saved = std::chrono::steady_clock::now();
            runUntilIdle();
            viewMs = std::max(viewMs, std::chrono::duration<double, std::milli>(
                                          std::chrono::steady_clock::now() - saved)
                                          .count());
            growth = std::max(growth, statusKib("VmHWM:") / before - 1);
        }
        state.ResumeTiming();
    }
    state.counters["peak_growth"] = growth;
    state.counters["view_ms"] = viewMs;
}

void BM_FirstAdd(benchmark::State& state) {
    firstCommand(state, [](TForm1& f) { f.Button2Click(); });
}

void BM_FirstSave(benchmark::State& state) {
    firstCommand(state, [](TForm1& f) { f.sv(); });
}

void largeSize(benchmark::internal::Benchmark* b) {
    b->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_DeleteFirst)->Apply(sizes);
BENCHMARK(BM_Modify)->Apply(sizes);
BENCHMARK(BM_Add)->Apply(sizes);
BENCHMARK(BM_SaveOnly)->Apply(sizes);
BENCHMARK(BM_FirstAdd)->Apply(largeSize);
BENCHMARK(BM_FirstSave)->Apply(largeSize);
