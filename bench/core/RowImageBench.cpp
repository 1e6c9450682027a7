// The row image rule over a table of 100 000 entries, once with a fixed now
// and once reading the system clock for each entry: what a reading of the
// clock adds to a row.

#include "core/RowImage.h"
#include "core/SystemClock.h"
#include "core/TItmArray.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr std::size_t Entries = 100'000;
constexpr TDateTime Today = 45422;

TItmArray spreadOverTheDay() {
    TItmArray items(Entries, TItm{});
    for (std::size_t i = 0; i < Entries; ++i) {
        items.setTime(i, Today + static_cast<double>(i) / Entries);
    }
    return items;
}

void count(benchmark::State& state) {
    const auto n = state.iterations() * static_cast<std::int64_t>(Entries);
    state.SetItemsProcessed(n);
    state.SetBytesProcessed(n * static_cast<std::int64_t>(TItmSize));
}

void BM_RowImage(benchmark::State& state) {
    const auto items = spreadOverTheDay();
    const TDateTime now = Today + 0.5;
    for (auto _ : state) {
        int pending = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            pending += rowImage(items.time(i), now);
        }
        benchmark::DoNotOptimize(pending);
    }
    count(state);
}

void BM_RowImageWithSystemClock(benchmark::State& state) {
    const auto items = spreadOverTheDay();
    const SystemClock clock;
    for (auto _ : state) {
        int pending = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            pending += rowImage(items.time(i), clock.now());
        }
        benchmark::DoNotOptimize(pending);
    }
    count(state);
}

} // namespace

BENCHMARK(BM_RowImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowImageWithSystemClock)->Unit(benchmark::kMicrosecond);
