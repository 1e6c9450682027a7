// Deleting the first entry of a 100 000-entry table, which moves every other
// entry up one place. The table is brought back to its size outside the
// timed region.

#include "core/ItemTable.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::size_t Entries = 100'000;

void BM_ItemTableRemoveFirst(benchmark::State& state) {
    ItemTable table;
    for (std::size_t i = 0; i < Entries; ++i) {
        table.append("entry " + std::to_string(i), 45422.5, "/ring.wav");
    }
    for (auto _ : state) {
        table.remove(0);
        state.PauseTiming();
        table.append("entry", 45422.5, "/ring.wav");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>((Entries - 1) * TItmSize));
}

} // namespace

BENCHMARK(BM_ItemTableRemoveFirst)->Unit(benchmark::kMicrosecond);
