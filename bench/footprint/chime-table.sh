#!/usr/bin/env bash
# Makes the chime memory table from the raw figures that chime-measure.sh
# wrote:
#
#   chime-table.sh [FIGURES]          (standard input without FIGURES)
#
# A line a program: PSS and private memory cold (the window never shown),
# warm (shown once and hidden), 10 s after the mp3 chime and 10 s after the
# wma chime, and the child processes at the last reading. Then the goals and
# whether each is met, for every velmora: the figures after each chime within
# 1.1x of the warm ones; and the first velmora's cold PSS no higher than that
# of each other velmora measured beside it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/figures.sh"

declare -A pss priv kids
labels=()
{
    read -r _
    while IFS=$'\t' read -r label point _ pssKib privKib _ children; do
        [[ " ${labels[*]} " == *" $label "* ]] || labels+=("$label")
        pss[$label/$point]=$pssKib
        priv[$label/$point]=$privKib
        kids[$label]=$children
    done
} <"${1:-/dev/stdin}"
points=(cold warm mp3 wma)

line() { printf '%-22s %6s %6s %6s %6s   %6s %6s %6s %6s %9s\n' "$@"; }
echo
printf '%-22s %-27s   %-27s\n' "" "PSS (KiB)" "private (KiB)"
line "program" "${points[@]}" "${points[@]}" "children"
for l in "${labels[@]}"; do
    line "$l" "${pss[$l/cold]}" "${pss[$l/warm]}" "${pss[$l/mp3]}" "${pss[$l/wma]}" \
        "${priv[$l/cold]}" "${priv[$l/warm]}" "${priv[$l/mp3]}" "${priv[$l/wma]}" "${kids[$l]}"
done
echo "(cold: the window never shown; warm: shown once by a tray click and hidden;"
echo " mp3, wma: 10 s after that chime, the window hidden again)"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
echo
echo "goals (after each chime within 1.1x of warm; cold PSS against the other builds):"
velmoras=("${labels[@]:1}")
for l in "${velmoras[@]}"; do
    for kind in mp3 wma; do
        for what in PSS private; do
            if [ "$what" = PSS ]; then
                after=${pss[$l/$kind]} warm=${pss[$l/warm]}
            else
                after=${priv[$l/$kind]} warm=${priv[$l/warm]}
            fi
            printf '  %s, %-7s after %s: %6s vs %6s KiB warm (%sx): %s\n' "$l" "$what" "$kind" \
                "$after" "$warm" "$(ratio "$after" "$warm")" "$(verdict "$after <= 1.1 * $warm")"
        done
    done
done
first=${velmoras[0]}
for l in "${velmoras[@]:1}"; do
    printf '  %s, cold PSS no higher than %s: %s vs %s KiB: %s\n' "$first" "$l" \
        "${pss[$first/cold]}" "${pss[$l/cold]}" "$(verdict "${pss[$first/cold]} <= ${pss[$l/cold]}")"
done
