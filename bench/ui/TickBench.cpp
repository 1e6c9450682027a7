// One tick of the chime timer over 100 000 pending entries, none of them due:
// the clock, the playback watch, the look for windows gone by, the scan and
// the plan of the next tick. The tick reads the clock once, and once more
// for each pending entry near its time: here, for none. While the table stays unchanged and the
// clock clear of every entry's window, the scan leaves the table unread; after a change to the
// table (a mark, as a row command makes) it reads the whole table again.
// And a tick of the shown window, which draws its clock again.
#include "bench/ui/BenchForm.h"
#include "core/SystemClock.h"
#include "tests/support/RunUntilIdle.h"
#include "tests/support/SettableClock.h"

#include <benchmark/benchmark.h>

namespace {

constexpr std::size_t Entries = 100'000;

void tick(benchmark::State& state, const Clock& clock, bool changeFirst) {
    BenchForm f(Entries, clock);
    f->Timer1->stop();
    for (auto _ : state) {
        if (changeFirst) {
            f->itms.mark(0, false);
        }
        f->Timer1Timer();
    }
    state.counters["entries"] = static_cast<double>(f->itms.size());
}

void BM_TickSystemClock(benchmark::State& state) {
    tick(state, SystemClock(), false);
}

void BM_TickSettableClock(benchmark::State& state) {
    tick(state, SettableClock(encodeDateTime({2026, 12, 15, 12, 0, 0, 0})), false);
}

void BM_TickAfterAChange(benchmark::State& state) {
    tick(state, SystemClock(), true);
}

// A tick of the shown window over an empty schedule, the clock a second on
// each time: the clock panel takes its new text and is drawn again, with the
// events that leaves for the window.
void BM_TickShown(benchmark::State& state) {
    SettableClock clock(encodeDateTime({2026, 12, 15, 12, 0, 0, 0}));
    BenchForm f(0, clock);
    f->Show();
    f->Timer1->stop();
    runUntilIdle();
    for (auto _ : state) {
        clock.advanceSeconds(1);
        f->Timer1Timer();
        runUntilIdle();
    }
}

} // namespace

BENCHMARK(BM_TickSystemClock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickSettableClock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickAfterAChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickShown)->Unit(benchmark::kMicrosecond);
