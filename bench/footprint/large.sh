#!/usr/bin/env bash
# A large schedule's load and its first add, each beside what it cannot be
# faster than, and the goals:
#
#   large.sh [-r RUNS] BUILD_DIR
#
# BUILD_DIR's CoreBench loads bs.dat of 1 000, 100 000 and 1 000 000 entries
# and reads the same bytes into fresh memory with read(); its CommandBench
# starts the window over a million entries and adds one (the click of
# "保  存" until the schedule is saved), or saves it alone, with a fresh
# window each round. Each figure is the median of RUNS rounds (5 by
# default), the rounds of the benchmarks of one program taken in a random
# order, so that the load of a busy machine falls alike on both sides of a
# comparison. Takes about RUNS x 20 s.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/figures.sh"
rounds_option 5 "$@"
shift "$optionArgs"
runs=$rounds
build=$1
out=$(mktemp -d /tmp/velmora-large.XXXXXX)
trap 'rm -rf "$out"' EXIT
options=(--benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true
    --benchmark_report_aggregates_only=true --benchmark_format=json)
"$build/bench/core/CoreBench" --benchmark_filter='BM_(ScheduleFileLoad|PlainRead)/' \
    "${options[@]}" >"$out/load.json"
"$build/bench/ui/CommandBench" --benchmark_filter='BM_First(Add|Save)/' \
    "${options[@]}" >"$out/add.json" 2>/dev/null
/usr/bin/python3 - "$out/load.json" "$out/add.json" "$runs" <<'PY'
import json, re, sys

def medians(path):
    # A single round has no aggregates: its one figure is its median.
    found = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("aggregate_name", "median") == "median":
            found[re.sub(r"/(iterations:|real_time).*", "", b["run_name"])] = b
    return found

load, add, runs = medians(sys.argv[1]), medians(sys.argv[2]), sys.argv[3]
def ms(b):
    return b["real_time"] * {"ms": 1, "us": 1e-3, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
def verdict(ok):
    return "met" if ok else "MISSED"

print(f"\nmedians of {runs} rounds\n")
print(f"{'entries':>10} {'load ms':>10} {'read() ms':>10} {'ratio':>7}")
goals = []
for n in (1000, 100000, 1000000):
    l, r = ms(load[f"BM_ScheduleFileLoad/{n}"]), ms(load[f"BM_PlainRead/{n}"])
    print(f"{n:>10} {l:>10.3f} {r:>10.3f} {l / r:>6.2f}x")
    limit = 1.15 if n == 1000000 else 1.5
    goals.append((f"load of {n} entries at most {limit}x a read()",
                  f"{l / r:.2f}x: {verdict(l <= limit * r)}"))
a, s = add["BM_FirstAdd/1000000"], add["BM_FirstSave/1000000"]
print(f"\n{'first, after a start with 1 000 000 entries':44} {'ms':>8} {'peak growth':>12} {'list ms':>8}")
for name, b in (("add (click of \"保  存\" until saved)", a), ("save alone", s)):
    print(f"{name:44} {ms(b):>8.0f} {b['peak_growth'] * 100:>11.1f}% {b['view_ms']:>8.0f}")
print("(peak growth: the resident memory's peak over the command and the list's")
print(" following it, above what it was before; list ms: how long the list then took)")
goals.append(("first add raises the peak by at most 5 %",
              f"{a['peak_growth'] * 100:.1f} %: {verdict(a['peak_growth'] <= 0.05)}"))
goals.append(("first add no longer than its save (+10 %)",
              f"{ms(a):.0f} vs {ms(s):.0f} ms ({ms(a) / ms(s):.2f}x): "
              f"{verdict(ms(a) <= 1.1 * ms(s))}"))
print("\ngoals:")
for goal, result in goals:
    print(f"  {goal + ':':46} {result}")
PY
