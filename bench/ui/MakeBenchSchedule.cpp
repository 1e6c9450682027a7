// MakeBenchSchedule PATH COUNT: saves a schedule of COUNT pending entries at PATH.
#include "bench/ui/ScheduleMaker.h"
#include "core/SystemClock.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PATH COUNT\n", argv[0]);
        return 2;
    }
    const SystemClock clock;
    makeSchedule(argv[1], std::strtoull(argv[2], nullptr, 10), clock);
    return 0;
}
