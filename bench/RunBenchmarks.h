#pragma once

#include <benchmark/benchmark.h>

// What the main of every benchmark program does once its toolkit is up: run
// the benchmarks its arguments name. Its exit code.
inline int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
