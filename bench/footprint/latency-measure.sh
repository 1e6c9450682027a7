#!/usr/bin/env bash
# Measures how soon a chime is heard once it fires, beside a bare GStreamer
# playbin playing the same tone, on a virtual X display with the tray host
# trayer and a private sound server, and writes the raw figures;
# latency-table.sh turns them into the table:
#
#   latency-measure.sh [-r ROUNDS] BUILD_DIR [VELMORA...] >FIGURES
#
# The programs: BUILD_DIR's velmora, or each VELMORA given (another build,
# with its player process beside it). Each round (5 by default) plays the
# tone once with `gst-launch-1.0 playbin` and then starts each velmora in
# turn, alone and hidden in the tray, a fresh copy with one entry of the tone
# due 15 s later: the first chime after a start, of a program that has slept
# in the tray until shortly before it. The order of the velmoras turns round
# from one round to the next.
#
# A chime fires when the program starts its player process, which the
# script watches for; the playbin starts when the script runs it. A sound is
# heard at the first 10 ms of it that a recording of the sound server, which
# runs throughout, finds loud; its moment is when the recording took it in,
# which lies a few milliseconds behind what went out, alike for every
# program. FIGURES holds a header line and a line a program and round: the
# moment it fired or started and the moment it was heard, in seconds since
# the epoch, and the latency between them in milliseconds. Takes about
# ROUNDS x (BUILDS + 1) x 25 s; progress goes to stderr.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../tests/tools/session.sh"
source "$here/figures.sh"

rounds_option 5 "$@"
shift "$optionArgs"
programs_of "$@"
schedule_tool=$build/tools/ScheduleTool
due=15

session_begin latency
mkdir -p "$scratch/cwd"
cd "$scratch/cwd"
display_start
tray_start
sound_start 3

# The recording of the sound server's output, and the moments at which a
# sound started in it, one a line of $heard (onsets.py).
heard=$scratch/heard
: >"$heard"
_recording() { grep -q recording "$scratch/recorder.log"; }
start_until_ready "$scratch/recorder.log" 10 _recording \
    /usr/bin/python3 "$here/onsets.py" "$heard" ||
    fail "the sound server's output could not be recorded"

secondsNow() { echo "$EPOCHREALTIME"; }
# The moment heard first after `since`, waiting up to 20 s for it.
heardAfter() {
    local i t
    for ((i = 0; i < 400; i++)); do
        while read -r t; do
            if awk -v t="$t" -v s="$1" 'BEGIN {exit !(t > s)}'; then
                echo "$t"
                return 0
            fi
        done <"$heard"
        sleep 0.05
    done
    return 1
}
ms() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.1f", (b - a) * 1000}'; }

figures=()
record() {
    figures+=("$(row "$1" "$2" "$3" "$4" "$(ms "$3" "$4")")")
    echo "$1, round $2: $(ms "$3" "$4") ms" >&2
}

# playbin ROUND: the tone played by a bare playbin.
playbin() {
    local t0 t1
    t0=$(secondsNow)
    gst-launch-1.0 -q playbin "uri=file://$tone" >/dev/null 2>&1
    t1=$(heardAfter "$t0") || fail "the playbin was not heard"
    record "gst-launch-1.0 playbin" "$1" "$t0" "$t1"
}

# chime ROUND VELMORA: a fresh copy of VELMORA and its first chime.
chime() {
    local dir=$scratch/velmora-$2-$1 kids= t0 t1
    mkdir -p "$dir"
    cp "$2" "$dir/velmora"
    cp "$(dirname "$2")/velmora-player" "$dir/"
    "$schedule_tool" write "$dir/bs.dat" 1 "$due" "报时" "$tone"
    launch velmora "$dir"
    wait_for 20 docked || fail "the icon of $2 did not dock"
    # An entry fires up to 6 s before its time; from 2 s before that on, the
    # player process is looked for as often as the shell can.
    sleep $((due - 9))
    local until=$((${EPOCHREALTIME%.*} + 10))
    while [ -z "$kids" ]; do
        IFS= read -r kids <"/proc/$pid/task/$pid/children" || true
        [ "${EPOCHREALTIME%.*}" -lt "$until" ] || fail "$2 did not fire"
    done
    t0=$(secondsNow)
    t1=$(heardAfter "$t0") || fail "the chime of $2 was not heard"
    record "velmora ($(basename "$(dirname "$2")"))" "$1" "$t0" "$t1"
    sleep 4
    stop "$pid"
}

# GStreamer's first start loads its plug-ins from the disk, which no later
# one does: it is left out.
gst-launch-1.0 -q playbin "uri=file://$tone" >/dev/null 2>&1
sleep 4
for ((r = 1; r <= rounds; r++)); do
    playbin "$r"
    sleep 4
    order=("${programs[@]}")
    if ((r % 2 == 0)); then
        order=()
        for ((k = ${#programs[@]} - 1; k >= 0; k--)); do
            order+=("${programs[k]}")
        done
    fi
    for v in "${order[@]}"; do
        chime "$r" "$v"
    done
done

row program round "fired s" "heard s" "latency ms"
printf '%s\n' "${figures[@]}"
