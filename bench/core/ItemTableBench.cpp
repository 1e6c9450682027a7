// Deleting the first entry of a 100 000-entry table, which moves every other
// entry's slot up one place. The table is brought back to its size outside the
// timed region.

#include "core/ItemTable.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::size_t Entries = 100'000;

void BM_ItemTableRemoveFirst(benchmark::State& state) {
    ItemTable table;
    const AnsiString ring("/ring.wav");
    for (std::size_t i = 0; i < Entries; ++i) {
        table.append(AnsiString::ofBytes("entry " + std::to_string(i)), 45422.5, ring);
    }
    for (auto _ : state) {
        table.remove(0);
        state.PauseTiming();
        table.append(AnsiString("entry"), 45422.5, ring);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>((Entries - 1) * TItmArray::SlotSize));
}

} // namespace

BENCHMARK(BM_ItemTableRemoveFirst)->Unit(benchmark::kMicrosecond);
