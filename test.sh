#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless:
# clang-format's check of every C++ file, the core, engine and player client
# tests once more under AddressSanitizer and UndefinedBehaviorSanitizer, the
# schedule codec's fuzzer for a minute, the Debian package (built, checked
# and its program run once), then the whole suite, ending with ctest's
# summary.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
source scripts/build.sh
source tests/tools/pulse.sh
ensure_packages "${VELMORA_RUN_PACKAGES[@]}" "${VELMORA_TEST_PACKAGES[@]}"

echo "== format check: clang-format over every C++ file that git tracks"
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror; then
    echo "clang-format would change the files above: run clang-format -i on them" >&2
    exit 1
fi

scratch=$(mktemp -d /tmp/velmora-test.XXXXXX)
cleanup() {
    pulse_stop || true
    rm -rf "$scratch"
}
trap cleanup EXIT
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

pulse_start "$scratch/pulse"
export VELMORA_TEST_PULSE_RUNTIME=$PULSE_RUNTIME

jobs=$(nproc)

echo "== core, engine and player client under AddressSanitizer + UndefinedBehaviorSanitizer (log: build/asan-tests.log)"
velmora_build build/asan -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON \
    -DVELMORA_UI=OFF -DVELMORA_BENCH=OFF -DVELMORA_WERROR=ON
if ! LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:fast_unwind_on_malloc=0 \
    ctest --test-dir build/asan -j "$jobs" --output-on-failure >build/asan-tests.log 2>&1; then
    cat build/asan-tests.log
    exit 1
fi
grep "tests passed" build/asan-tests.log || true

echo "== fuzzing the schedule codec for 60 s (log: build/fuzz.log)"
velmora_build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DVELMORA_UI=OFF -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF -DVELMORA_FUZZ=ON
if ! tests/fuzz/run-fuzz.sh build/fuzz >build/fuzz.log 2>&1; then
    tail -n 60 build/fuzz.log
    exit 1
fi
grep -E "^Done|stat::number_of_executed_units" build/fuzz.log || true

echo "== the whole suite: tests, benchmarks and the end-to-end tools"
velmora_build build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON

echo "== the Debian package: built, checked, its program run once (files: build/package)"
tests/package/package-test.sh build/package build/test/tools/ScheduleTool

echo "== all tests (ctest)"
ctest --test-dir build/test -j "$jobs" --output-on-failure
