// One tick of the chime timer over 100 000 pending entries, none of them due:
// the clock, the playback watch, the look for windows gone by, the scan and
// the plan of the next tick. The tick reads the clock once, and once more
// for each pending entry near its time: here, for none. While the table stays unchanged and the
// clock clear of every entry's window, the scan leaves the table unread; after a change to the
// table (a mark, as a row command makes) it reads the whole table again.
#include "bench/ui/BenchForm.h"
#include "core/SystemClock.h"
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

} // namespace

BENCHMARK(BM_TickSystemClock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickSettableClock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickAfterAChange)->Unit(benchmark::kMillisecond);
