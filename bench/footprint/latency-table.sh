#!/usr/bin/env bash
# Makes the chime latency table from the raw figures that latency-measure.sh
# wrote:
#
#   latency-table.sh [FIGURES]          (standard input without FIGURES)
#
# A line a program: the median latency from firing (for the playbin, from
# its start) until the sound is heard, its lowest and highest over the
# rounds, and the median of each round's latency less that round's playbin.
# Then the goal for every velmora after the first (an older build, measured
# beside it): the first's median no slower than that build's, by more than
# 10 ms.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/figures.sh"

awk -F'\t' "$medianFunctions"'
    NR == 1 { next }
    {
        if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 }
        lat[$1] = lat[$1] " " $5
        at[$1 "/" $2] = $5
        if ($1 ~ /playbin/) { ref[$2] = $5; refName = $1 }
        rounds[$1] = rounds[$1] " " $2
    }
    END {
        printf "\n%-32s %8s %17s %14s\n", "", "latency", "", "beyond the"
        printf "%-32s %8s %17s %14s\n", "program", "ms", "(lowest-highest)", "playbin, ms"
        for (k = 1; k <= n; k++) {
            p = order[k]
            beyond = ""
            m = split(rounds[p], rs, " ")
            for (i = 1; i <= m; i++) beyond = beyond " " (at[p "/" rs[i]] - ref[rs[i]])
            printf "%-32s %8.1f %17s %14s\n", p, median(lat[p]),
                sprintf("(%.1f-%.1f)", lowest(lat[p]), highest(lat[p])),
                p == refName ? "-" : sprintf("%.1f", median(beyond))
            med[k] = median(lat[p])
        }
        printf "(medians of the rounds; from firing, or the playbin'"'"'s start, until heard)\n"
        first = 0
        for (k = 1; k <= n; k++) if (order[k] != refName) { if (!first) first = k; else others[k] = 1 }
        if (first) {
            printf "\ngoals (%s, its first chime no slower than each older build'"'"'s):\n", order[first]
            for (k in others)
                printf "  no slower than %s: %.1f vs %.1f ms: %s\n", order[k], med[first], med[k],
                    med[first] <= med[k] + 10 ? "met" : "MISSED"
        }
    }' "${1:-/dev/stdin}"
