#!/usr/bin/env bash
# Makes the footprint table from the raw figures that measure.sh wrote:
#
#   table.sh [FIGURES]          (standard input without FIGURES)
#
# A line a program: the median docking time of its starts; resident,
# proportional (PSS), private and anonymous memory; CPU time (utime + stime,
# and the same from schedstat) and context switches (voluntary +
# nonvoluntary, and the voluntary alone) per minute of idling; the thread
# count. Then the goals and whether each is met:
# the program with 1 000 entries (the third line) against the floor (the
# first), CPU by schedstat's figure, and the program with 100 000 entries
# (the fourth).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/figures.sh"

labels=() docks=() rss=() pss=() priv=() anon=() threads=() cpu=() cpuNs=() sw=() vol=()
tickMs=
{
    read -r _
    while IFS=$'\t' read -r label dock rssKib pssKib privKib anonKib nThreads idle hz t0 t1 n0 n1 v0 v1 i0 i1; do
        labels+=("$label")
        tickMs=$((1000 / hz))
        docks+=("$(tr ' ' '\n' <<<"$dock" | sort -n |
            awk '{a[NR] = $1} END {printf "%.0f", a[int((NR + 1) / 2)] / 1000}')")
        rss+=($((rssKib / 1024)))
        pss+=("$pssKib")
        priv+=("$privKib")
        anon+=("$anonKib")
        threads+=("$nThreads")
        cpu+=($(((t1 - t0) * 1000 / hz * 60 / idle)))
        cpuNs+=("$(awk -v a="$n0" -v b="$n1" -v t="$idle" 'BEGIN {printf "%.1f", (b - a) / 1e6 * 60 / t}')")
        vol+=($(((v1 - v0) * 60 / idle)))
        sw+=($(((v1 - v0) * 60 / idle + (i1 - i0) * 60 / idle)))
    done
} <"${1:-/dev/stdin}"

line() { printf '%-21s %7s %5s %7s %9s %8s %9s %10s %9s %7s %7s\n' "$@"; }
echo
line "" "docked" "RSS" "PSS" "private" "anon" "CPU" "CPU" "switches" "of them" ""
line "program" "ms" "MiB" "KiB" "KiB" "KiB" "ms/min" "sched ms" "/min" "vol." "threads"
for i in "${!labels[@]}"; do
    line "${labels[i]}" "${docks[i]}" "${rss[i]}" "${pss[i]}" "${priv[i]}" "${anon[i]}" "${cpu[i]}" "${cpuNs[i]}" \
        "${sw[i]}" "${vol[i]}" "${threads[i]}"
done
echo "(CPU ms/min: utime + stime, in steps of $tickMs ms; sched ms: the same from schedstat, to the nanosecond)"

echo
echo "goals (1 000 entries against the floor; 100 000 entries):"
echo "  docked within 2x the floor's time:  ${docks[2]} ms vs $((2 * docks[0])) ms: $(verdict "${docks[2]} <= 2 * ${docks[0]}")"
echo "  private memory at most 1.1x:        ${priv[2]} KiB vs $((priv[0] * 11 / 10)) KiB: $(verdict "${priv[2]} <= 1.1 * ${priv[0]}")"
echo "  PSS at most 1.2x:                   ${pss[2]} KiB vs $((pss[0] * 12 / 10)) KiB: $(verdict "${pss[2]} <= 1.2 * ${pss[0]}")"
echo "  context switches at most 1.1x:      ${sw[2]} vs $((sw[0] * 11 / 10)) per minute: $(verdict "${sw[2]} <= 1.1 * ${sw[0]}")"
echo "  CPU (sched) at most 1.2x:           ${cpuNs[2]} ms vs $(awk -v f="${cpuNs[0]}" 'BEGIN {printf "%.1f", 1.2 * f}') ms per minute: $(verdict "${cpuNs[2]} <= 1.2 * ${cpuNs[0]}")"
echo "  100 000 entries docked within 1 s:  ${docks[3]} ms: $(verdict "${docks[3]} <= 1000")"
