#!/usr/bin/env bash
# Makes the footprint table from the raw figures that measure.sh wrote, one
# file a run:
#
#   table.sh [FIGURES...]          (standard input without FIGURES)
#
# Every figure is the median over the runs given, and the idle figures also
# show their spread over the runs (lowest-highest). Two tables: the start and
# the memory, a line a program: the median docking time of all its starts;
# resident, proportional (PSS), private and anonymous memory; the thread
# count. Then idling, a line a program and state (hidden, and shown for the
# floor and each velmora with 1 000 entries, with no screen reader and with
# one): CPU time (utime + stime, and the same from schedstat) and context
# switches (voluntary + nonvoluntary, all threads: the wake-ups, and the
# voluntary alone) per minute. Then the goals and whether each is met, for
# the first velmora (BUILD_DIR's) against the floor, by the medians: its
# docking time, PSS, wake-ups and CPU (schedstat's figure) hidden with 1 000
# entries; its private memory with 0 and with 1 000 entries (and, for the
# record, 100 000); its CPU shown with 1 000 entries, with no screen reader
# (and, for the record, with one); its docking time with 100 000 entries.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/figures.sh"

[ $# -gt 0 ] || set -- /dev/stdin
# The medians, a line a program and state: label, state, runs, docked ms,
# RSS MiB, PSS, private and anonymous KiB, threads, CPU ms/min, CPU ms/min
# by schedstat with its lowest and highest, switches a minute with their
# lowest and highest, voluntary switches a minute, the CPU time's step in ms.
medians=$(awk -F'\t' "$medianFunctions"'
    function add(key, value) { list[key] = list[key] " " value }
    FNR == 1 { runs++; next }
    {
        r = FNR - 1
        if (runs == 1) {
            label[r] = $1; state[r] = $2; rows = r
        } else if (label[r] != $1 || state[r] != $2) {
            print "table.sh: the runs measured different programs (" $1 ")" > "/dev/stderr"
            exit 1
        }
        if ($3 != "-") add(r "/dock", $3)
        add(r "/rss", $4 / 1024); add(r "/pss", $5); add(r "/priv", $6); add(r "/anon", $7)
        add(r "/threads", $8)
        idle = $9; hz = $10
        add(r "/cpu", ($12 - $11) * 1000 / hz * 60 / idle)
        add(r "/ns", ($14 - $13) / 1e6 * 60 / idle)
        add(r "/sw", ($16 - $15 + $18 - $17) * 60 / idle)
        add(r "/vol", ($16 - $15) * 60 / idle)
    }
    END {
        for (r = 1; r <= rows; r++) {
            dock = (r "/dock") in list ? sprintf("%.0f", median(list[r "/dock"]) / 1000) : "-"
            printf "%s\t%s\t%d\t%s\t%.0f\t%.0f\t%.0f\t%.0f\t%.0f\t%.0f\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.0f\n",
                label[r], state[r], runs, dock, median(list[r "/rss"]), median(list[r "/pss"]),
                median(list[r "/priv"]), median(list[r "/anon"]), median(list[r "/threads"]),
                median(list[r "/cpu"]), median(list[r "/ns"]), lowest(list[r "/ns"]),
                highest(list[r "/ns"]), median(list[r "/sw"]), lowest(list[r "/sw"]),
                highest(list[r "/sw"]), median(list[r "/vol"]), 1000 / hz
        }
    }' "$@")

labels=() states=() docks=() rss=() pss=() priv=() anon=() threads=() cpu=() cpuNs=() cpuSpread=()
sw=() swSpread=() vol=()
runs= tickMs=
while IFS=$'\t' read -r label state nRuns dock rssMib pssKib privKib anonKib nThreads cpuMs ns nsLow \
    nsHigh switches swLow swHigh voluntary step; do
    runs=$nRuns
    tickMs=$step
    labels+=("$label")
    states+=("$state")
    docks+=("$dock")
    rss+=("$rssMib")
    pss+=("$pssKib")
    priv+=("$privKib")
    anon+=("$anonKib")
    threads+=("$nThreads")
    cpu+=("$cpuMs")
    cpuNs+=("$ns")
    cpuSpread+=("$nsLow-$nsHigh")
    sw+=("$switches")
    swSpread+=("$swLow-$swHigh")
    vol+=("$voluntary")
done <<<"$medians"
# The lines of the floor and the first velmora: hidden with 0, 1 000 and
# 100 000 entries, and shown (the floor, then the first velmora).
hidden=() shown=() reader=()
for i in "${!labels[@]}"; do
    case ${states[i]} in
    hidden) hidden+=("$i") ;;
    shown) shown+=("$i") ;;
    *) reader+=("$i") ;;
    esac
done
floor=${hidden[0]} none=${hidden[1]} some=${hidden[2]} many=${hidden[3]}
floorShown=${shown[0]} someShown=${shown[1]}
floorReader=${reader[0]} someReader=${reader[1]}

echo
echo "medians of $runs run(s)"
line() { printf '%-34s %7s %5s %7s %9s %8s %7s\n' "$@"; }
echo
line "" "docked" "RSS" "PSS" "private" "anon" ""
line "program" "ms" "MiB" "KiB" "KiB" "KiB" "threads"
for i in "${hidden[@]}"; do
    line "${labels[i]}" "${docks[i]}" "${rss[i]}" "${pss[i]}" "${priv[i]}" "${anon[i]}" "${threads[i]}"
done
echo "(the memory with all programs running side by side, their windows never shown)"

line() { printf '%-34s %-20s %7s %9s %13s %9s %11s %7s\n' "$@"; }
echo
line "" "" "CPU" "CPU" "" "switches" "" "of them"
line "program" "window" "ms/min" "sched ms" "(spread)" "/min" "(spread)" "vol."
for i in "${hidden[@]}" "${shown[@]}" "${reader[@]}"; do
    line "${labels[i]}" "${states[i]}" "${cpu[i]}" "${cpuNs[i]}" "(${cpuSpread[i]})" "${sw[i]}" \
        "(${swSpread[i]})" "${vol[i]}"
done
echo "(each program idling alone; CPU ms/min: utime + stime, in steps of $tickMs ms; sched ms:"
echo " the same from schedstat, to the nanosecond; switches: voluntary + nonvoluntary, all threads)"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
times() { awk -v f="$1" -v k="$2" 'BEGIN {printf "%.1f", f * k}'; }
goal() { printf '  %-47s %s\n' "$1:" "$2"; }
echo
echo "goals (${labels[some]} against the floor, by the medians):"
goal "docked within 2x the floor's time" \
    "${docks[some]} ms vs $((2 * docks[floor])) ms: $(verdict "${docks[some]} <= 2 * ${docks[floor]}")"
goal "private memory at 0 entries at most 1.1x" \
    "${priv[none]} KiB vs $((priv[floor] * 11 / 10)) KiB ($(ratio "${priv[none]}" "${priv[floor]}")x): $(verdict "${priv[none]} <= 1.1 * ${priv[floor]}")"
goal "private memory at 1 000 entries at most 1.1x" \
    "${priv[some]} KiB vs $((priv[floor] * 11 / 10)) KiB ($(ratio "${priv[some]}" "${priv[floor]}")x): $(verdict "${priv[some]} <= 1.1 * ${priv[floor]}")"
goal "(private memory at 100 000 entries)" \
    "${priv[many]} KiB, $(ratio "${priv[many]}" "${priv[floor]}")x the floor's"
goal "PSS at most 1.2x" \
    "${pss[some]} KiB vs $((pss[floor] * 12 / 10)) KiB: $(verdict "${pss[some]} <= 1.2 * ${pss[floor]}")"
goal "hidden, at most 2 wake-ups a minute" "${sw[some]} per minute: $(verdict "${sw[some]} <= 2")"
goal "hidden, CPU (sched) at most 0.2x" \
    "${cpuNs[some]} ms vs $(times "${cpuNs[floor]}" 0.2) ms per minute ($(ratio "${cpuNs[some]}" "${cpuNs[floor]}")x): $(verdict "${cpuNs[some]} <= 0.2 * ${cpuNs[floor]}")"
goal "shown, CPU (sched) at most 1.1x" \
    "${cpuNs[someShown]} ms vs $(times "${cpuNs[floorShown]}" 1.1) ms per minute ($(ratio "${cpuNs[someShown]}" "${cpuNs[floorShown]}")x): $(verdict "${cpuNs[someShown]} <= 1.1 * ${cpuNs[floorShown]}")"
goal "(shown with a screen reader, CPU (sched))" \
    "${cpuNs[someReader]} ms vs the floor's ${cpuNs[floorReader]} ms per minute ($(ratio "${cpuNs[someReader]}" "${cpuNs[floorReader]}")x)"
goal "100 000 entries docked within 1 s" "${docks[many]} ms: $(verdict "${docks[many]} <= 1000")"
