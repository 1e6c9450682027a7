#!/usr/bin/env bash
# Measures the program's footprint against the toolkit's floor and prints
# the tables with the goals:
#
#   footprint.sh [-r RUNS] BUILD_DIR [IDLE_SECONDS [VELMORA...]]
#
# measure.sh takes the idle figures, hidden and with the window shown, of
# BUILD_DIR's velmora and of each other VELMORA given (such as an older
# build, to compare with), RUNS times (by default once; each run about
# 1 + (5 x BUILDS + 3) x (IDLE_SECONDS + 20) / 60 minutes, BUILDS counting
# them all), and keeps run N's figures in BUILD_DIR/footprint/figures-N.tsv;
# table.sh makes their table of medians. On a busy machine the idle figures
# of one run vary by tens of percent: a few runs give medians to quote.
# chime-measure.sh takes the memory around two chimes (about two minutes),
# of BUILD_DIR's velmora and of each other VELMORA, and keeps them in
# BUILD_DIR/footprint/chime.tsv, and chime-table.sh makes their table;
# latency-measure.sh takes how soon a first chime is heard, beside a bare
# playbin, in five rounds (about 2 + 2 x BUILDS minutes), into
# BUILD_DIR/footprint/latency.tsv, and latency-table.sh makes its table.
# Last, large.sh times BUILD_DIR's load of a large schedule against a plain
# read and its first add after a load of a million entries against the
# save alone (about two minutes).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/figures.sh"
rounds_option 1 "$@"
shift "$optionArgs"
runs=$rounds
build=$1
idle=${2:-60}
others=("${@:3}")
out=$build/footprint
mkdir -p "$out"
rm -f "$out"/figures-*.tsv
for ((n = 1; n <= runs; n++)); do
    echo "idle run $n of $runs" >&2
    "$here/measure.sh" "$build" "$idle" "${others[@]}" >"$out/figures-$n.tsv"
done
"$here/chime-measure.sh" "$build" "$build/velmora" "${others[@]}" >"$out/chime.tsv"
"$here/latency-measure.sh" "$build" "$build/velmora" "${others[@]}" >"$out/latency.tsv"
"$here/table.sh" "$out"/figures-*.tsv
"$here/chime-table.sh" "$out/chime.tsv"
"$here/latency-table.sh" "$out/latency.tsv"
"$here/large.sh" "$build"
