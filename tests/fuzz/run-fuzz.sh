#!/usr/bin/env bash
# Fuzzes the schedule's record codec for 60 seconds, starting from the seed
# corpus that FuzzCorpus writes, and exits with the fuzzer's status. Inputs
# that break it are kept in BUILD_DIR/fuzz-artifacts/.
# Usage: tests/fuzz/run-fuzz.sh BUILD_DIR
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
fuzzer=$build/tests/fuzz/ScheduleCodecFuzz
corpus=$build/tests/fuzz/FuzzCorpus
if [ ! -x "$fuzzer" ] || [ ! -x "$corpus" ]; then
    echo "$fuzzer or $corpus not found: configure with -DVELMORA_FUZZ=ON and build first" >&2
    exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-fuzz-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
"$corpus" "$work/corpus"
mkdir -p "$build/fuzz-artifacts"

status=0
"$fuzzer" -max_total_time=60 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/" "$work/corpus" || status=$?
exit "$status"
