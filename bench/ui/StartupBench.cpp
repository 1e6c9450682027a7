// From nothing to a program that waits in its event loop, in-process: the
// window and all its parts built, bs.dat loaded with one row per entry, and
// every event this leaves handled. The window stays hidden, as it does at
// start-up when a tray is there, or is shown, as it is without a tray; the
// player and the clock are the real ones. startup.sh measures the same for
// the whole process.
#include "bench/ui/BenchSchedule.h"
#include "core/SystemClock.h"
#include "playerclient/ProcessMediaPlayer.h"
#include "tests/support/RunUntilIdle.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteSchedule.h"
#include "ui/Unit1.h"

#include <benchmark/benchmark.h>

namespace {

void startup(benchmark::State& state, bool shown) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const TempDir dir;
    const SystemClock clock;
    const TDateTime now = clock.now();
    writeSchedule(dir.file("bs.dat"), benchSchedule(count, now), dateOf(now));
    for (auto _ : state) {
        auto form = std::make_unique<TForm1>(dir.path().string() + "/",
                                             std::make_unique<ProcessMediaPlayer>(), clock);
        if (shown) {
            form->Show();
        }
        runUntilIdle();
        state.PauseTiming();
        benchmark::DoNotOptimize(form->itms.size());
        form.reset();
        runUntilIdle();
        state.ResumeTiming();
    }
    state.counters["entries"] = static_cast<double>(count);
}

void BM_StartupHidden(benchmark::State& state) {
    startup(state, false);
}

void BM_StartupShown(benchmark::State& state) {
    startup(state, true);
}

} // namespace

BENCHMARK(BM_StartupHidden)->Arg(0)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupShown)->Arg(0)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
