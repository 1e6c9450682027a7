// The editor's and the list's commands on a long schedule, each with its save
// and with the events it leaves for the window handled, as a user sees them
// with the window open. The per-entry counter stays flat from 10 000 to
// 100 000 entries for a command whose cost grows linearly, and falls for one
// that grows more slowly.
#include "bench/ui/BenchForm.h"
#include "tests/support/RunUntilIdle.h"
#include "tests/support/SettableClock.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_DeleteFirst)->Apply(sizes);
BENCHMARK(BM_Modify)->Apply(sizes);
BENCHMARK(BM_Add)->Apply(sizes);
BENCHMARK(BM_SaveOnly)->Apply(sizes);
