#include "bench/RunBenchmarks.h"

#include <QCoreApplication>

// The main of the benchmarks whose code is answered through the event loop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
