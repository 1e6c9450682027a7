#!/usr/bin/env bash
# Measures whether the program's memory returns after its chimes, beside the
# toolkit's floor, on a virtual X display with the tray host trayer and a
# private sound server, and writes the raw figures; chime-table.sh turns them
# into the table:
#
#   chime-measure.sh BUILD_DIR [VELMORA...] >FIGURES
#
# The programs: BUILD_DIR's velmora, or each VELMORA given (another build of
# the program, with its player process beside it if it has one), and
# BUILD_DIR's FloorApp. Each velmora keeps two entries, a 3 s mp3 and then a
# 3 s wma tone (made with ffmpeg), due half a minute apart. All of them run
# side by side, so that the libraries they share count alike for each. Their
# memory is read at four points:
#
#   cold   20 s after the start; the window has never been shown
#   warm   20 s after a click on the tray icon showed the window and
#          "隐  藏" hid it again, as for a user who has looked at the window
#   mp3    10 s after the mp3 entry fired (the chime shows the window; it is
#          hidden again 5 s after the chime, once the tone has ended)
#   wma    the same after the wma entry
#
# FIGURES holds a header line and a line a program and point: resident,
# proportional (PSS), private (Private_Clean + Private_Dirty of smaps_rollup)
# and anonymous memory in KiB, and how many child processes it had then.
# Takes about two minutes; progress goes to stderr.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tests/tools/session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/figures.sh"

programs_of "$@"
floor=$build/footprint/FloorApp
schedule_tool=$build/tools/ScheduleTool
settle=20
# After a firing: the window is hidden again, then the memory is read.
hideAfter=5
readAfter=10
# How far apart the two chimes are, and how long before the first the
# programs have for the cold and warm readings.
apart=30
firstDue=$((2 * settle + 35))

session_begin footprint-chime
mkdir -p "$scratch/cwd"
cd "$scratch/cwd"
display_start
tray_start
sound_start 3
for kind in mp3 wma; do
    codec=(-c:a libmp3lame -b:a 64k)
    [ "$kind" = wma ] && codec=(-c:a wmav2 -f asf)
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi \
        -i sine=frequency=440:sample_rate=22050:duration=3 -ac 1 "${codec[@]}" "$scratch/tone.$kind"
done

secondsNow() { echo "${EPOCHREALTIME%.*}"; }
untilSecond() {
    local left=$(($1 - $(secondsNow)))
    [ "$left" -gt 0 ] && sleep "$left"
    return 0
}
children() { ps --ppid "$1" -o pid= | wc -l; }

labels=() pids=()
figures=()
# take POINT: every program's memory now.
take() {
    local i p rss pss private anon
    for i in "${!pids[@]}"; do
        p=${pids[i]}
        running "$p" || fail "${labels[i]} ended"
        read -r rss pss private anon <<<"$(memory_of "$p")"
        figures+=("$(row "${labels[i]}" "$1" "$rss" "$pss" "$private" "$anon" "$(children "$p")")")
    done
    echo "read: $1" >&2
}
# The indices of the velmoras in pids (the floor is the first).
velmoras() { seq $((${#pids[@]} - 1)); }
# The windows all stand at the same place: the topmost of the velmoras'
# shown windows (xwininfo lists the root window's children top to bottom).
topWindow() {
    local i shown=() w
    for i in $(velmoras); do
        for w in $(top_windows_of "${pids[i]}"); do
            shown+=("$(hex "$w")")
        done
    done
    for w in $(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'); do
        if [[ " ${shown[*]} " == *" $w "* ]]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
# Hides every shown window with "隐  藏", the topmost first.
hideWindows() {
    local w
    while w=$(topWindow); do
        click_in "$w" 285 172
        wait_for 10 is_unmapped "$w" || fail "\"隐  藏\" did not hide the window $w"
    done
}
# chime TITLE: waits until every velmora shows its window captioned TITLE;
# the tone is to be heard while the first of them plays it.
chime() {
    local i heard=
    for i in $(velmoras); do
        pid=${pids[i]}
        wait_for 60 window_titled "$1" || fail "${labels[i]} did not fire \"$1\""
        if [ -z "$heard" ]; then
            wait_for 10 loud velmora.monitor || fail "the $1 is not heard"
            heard=yes
        fi
    done
    echo "fired: $1" >&2
}

floorDir=$scratch/floor
mkdir -p "$floorDir"
cp "$floor" "$floorDir/FloorApp"
"$floorDir/FloorApp" >"$scratch/floor.log" 2>&1 &
pids+=("$!")
started+=("$!")
labels+=("floor (FloorApp)")

written=$(secondsNow)
for v in "${programs[@]}"; do
    dir=$scratch/velmora-${#pids[@]}
    mkdir -p "$dir"
    cp "$v" "$dir/velmora"
    [ -e "$(dirname "$v")/velmora-player" ] && cp "$(dirname "$v")/velmora-player" "$dir/"
    "$schedule_tool" write "$dir/mp3.dat" 1 "$firstDue" "mp3 chime" "$scratch/tone.mp3"
    "$schedule_tool" write "$dir/wma.dat" 1 $((firstDue + apart)) "wma chime" "$scratch/tone.wma"
    cat "$dir/mp3.dat" "$dir/wma.dat" >"$dir/bs.dat"
    rm "$dir/mp3.dat" "$dir/wma.dat"
    launch "velmora-${#pids[@]}" "$dir"
    wait_for 20 docked || fail "the icon of $v did not dock"
    pids+=("$pid")
    labels+=("velmora ($(basename "$(dirname "$v")"))")
    echo "started: $v" >&2
done

untilSecond $((written + settle))
take cold
for i in $(velmoras); do
    pid=${pids[i]}
    docked || fail "the icon of ${labels[i]} is gone"
    tray_click 1
    wait_for 10 window_shown || fail "a click on the icon did not show the window of ${labels[i]}"
done
hideWindows
untilSecond $((written + 2 * settle))
take warm

# An entry fires up to 6 s before its time.
for kind in mp3 wma; do
    chime "$kind chime"
    fired=$(secondsNow)
    untilSecond $((fired + hideAfter))
    hideWindows
    untilSecond $((fired + readAfter))
    take "$kind"
done

row program point "RSS KiB" "PSS KiB" "private KiB" "anon KiB" children
printf '%s\n' "${figures[@]}"
