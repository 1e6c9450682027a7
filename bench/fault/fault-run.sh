#!/usr/bin/env bash
# The long fault run: the fault run's ctest with many more kills, at points
# chosen by a fresh seed unless one is given, on saves that replace bs.dat
# and on saves that rewrite it in place in a folder that takes no new file
# (KILLS each, at least 30 and 50), and on starts that finish a rewrite
# from its journal (KILLS / 2 rounds, at least 15). Prints the tables of
# counts and outcomes and exits with the test's status. Mounting the small
# tmpfs for the full-disk cases and making the device node need root;
# without it those cases are skipped and say why. As root, the in-place
# saves and the read-only cases run as the user nobody, since a folder's or
# a file's mode stops no write of root's.
# Usage: bench/fault/fault-run.sh BUILD_DIR [KILLS [SEED]]
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
    echo "usage: $0 BUILD_DIR [KILLS [SEED]]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
kills=${2:-300}
seed=${3:-$((RANDOM * 32768 + RANDOM))}
test=$build/tests/fault/FaultRunTest
if [ ! -x "$test" ]; then
    echo "$test not found: build the FaultRunTest target first" >&2
    exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-fault-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"

echo "fault run: $kills kills, seed $seed"
status=0
HOME=$work XDG_RUNTIME_DIR=$work/runtime VELMORA_FAULT_KILLS=$kills VELMORA_FAULT_SEED=$seed \
    "$test" || status=$?
exit "$status"
