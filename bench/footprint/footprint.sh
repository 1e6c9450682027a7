#!/usr/bin/env bash
# Measures the program's footprint against the toolkit's floor (FloorApp: a
# hidden widget, a tray icon and a one-second timer) on a virtual X display
# with the tray host trayer:
#
#   footprint.sh BUILD_DIR [IDLE_SECONDS]
#
# For the floor and for the program with 0, 1 000 and 100 000 entries (all
# due hours later, so that nothing chimes): the time from exec until the tray
# icon is docked (median of three starts); then, with all four running side
# by side, resident, private (Private_Clean + Private_Dirty of smaps_rollup)
# and anonymous memory at least 20 s after the start, and CPU time
# (utime + stime) and context switches (voluntary + nonvoluntary, all
# threads) over the following IDLE_SECONDS (default 60), given per minute.
# Prints a table, then the goals and whether each is met. Takes about two
# minutes.
set -euo pipefail

source "$(dirname "$0")/../../tests/tools/wait.sh"
source "$(dirname "$0")/../../tests/tools/started.sh"

build=$(cd "$1" && pwd)
idle=${2:-60}
velmora=$build/velmora
floor=$build/footprint/FloorApp
schedule=$build/tools/ScheduleTool
settle=20
starts=3

scratch=$(mktemp -d /tmp/velmora-footprint.XXXXXX)
cleanup() {
    stop_started
    rm -rf "$scratch"
}
trap cleanup EXIT

die() {
    echo "footprint.sh: $*" >&2
    exit 1
}
usNow() { echo "${EPOCHREALTIME/./}"; }

# The programs run in an empty working folder, so that nothing in a busy
# folder (such as /tmp) can wake them.
mkdir -p "$scratch/cwd"
cd "$scratch/cwd"

export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime PULSE_RUNTIME_PATH=$scratch/no-pulse
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" \
    >"$scratch/xvfb.log" 2>&1 &
started+=($!)
displayReady() { grep -q '^[0-9]' "$scratch/display"; }
wait_for 15 displayReady || die "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$scratch/display")

trayer --edge top --align left --widthtype pixel --width 200 --height 32 \
    --transparent false >"$scratch/trayer.log" 2>&1 &
started+=($!)
trayPanel() { xdotool search --onlyvisible --classname '^panel$' 2>/dev/null | awk 'NR == 1'; }
trayReady() {
    [ -n "$(trayPanel)" ] && has '"trayer": ()  10x10+-100+-100' xwininfo -root -tree
}
wait_for 15 trayReady || die "trayer did not start"
panel=$(trayPanel)

# Qt names the icon's window after the program's file name.
inTray() { has "\"$1\": " xwininfo -tree -id "$panel"; }
notInTray() { ! inTray "$1"; }

# launch DIR NAME: starts DIR/NAME, waits until its icon is docked and sets
# PID and DOCK_US (microseconds from exec until docked).
launch() {
    local dir=$1 name=$2 t0
    wait_for 10 notInTray "$name" || die "an icon of $name is still docked"
    t0=$(usNow)
    "$dir/$name" >>"$scratch/$name.log" 2>&1 &
    PID=$!
    started+=("$PID")
    until inTray "$name"; do
        kill -0 "$PID" 2>/dev/null || die "$name ended at start; see $scratch/$name.log"
        [ $(($(usNow) - t0)) -lt 20000000 ] || die "$name did not dock"
    done
    DOCK_US=$(($(usNow) - t0))
}
stop() {
    kill "$1"
    wait "$1" 2>/dev/null || true
}

# Sums over all threads of a process.
threadSum() {
    cat /proc/"$1"/task/*/status 2>/dev/null | awk -v f="$2:" '$1 == f {s += $2} END {print s + 0}'
}
runNs() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
cpuTicks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rollup() { awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/smaps_rollup"; }
hz=$(getconf CLK_TCK)

labels=()
pids=()
docks=()
lastStart=0

# start LABEL DIR NAME: the median docking time of three starts; the third
# start stays running for the idle measurement.
start() {
    local label=$1 dir=$2 name=$3 i times=()
    for ((i = 1; i <= starts; i++)); do
        launch "$dir" "$name"
        times+=("$DOCK_US")
        [ "$i" -lt "$starts" ] && stop "$PID"
    done
    lastStart=$(usNow)
    labels+=("$label")
    pids+=("$PID")
    docks+=("$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END {printf "%.0f", a[2] / 1000}')")
    echo "started: $label" >&2
}

floorDir=$scratch/floor
mkdir -p "$floorDir"
cp "$floor" "$floorDir/FloorApp"
start "floor (FloorApp)" "$floorDir" FloorApp

for n in 0 1000 100000; do
    dir=$scratch/velmora-$n
    mkdir -p "$dir"
    # Each copy has a name of its own, and so has its icon's window.
    cp "$velmora" "$dir/velmora-$n"
    if [ "$n" -gt 0 ]; then
        "$schedule" write "$dir/bs.dat" "$n" 7200 "提醒事项" "/usr/share/sounds/chime.wav"
    fi
    start "velmora, $n entries" "$dir" "velmora-$n"
done

# All of them idle side by side from here on, so that the libraries they
# share count alike for each, and any load on the machine hits all of them.
wait_s=$(((settle * 1000000 - ($(usNow) - lastStart)) / 1000000))
[ "$wait_s" -gt 0 ] && sleep "$wait_s"
rss=() priv=() anon=() threads=() ticks0=() ns0=() vol0=() invol0=()
for i in "${!pids[@]}"; do
    p=${pids[i]}
    rss+=($(($(rollup "$p" Rss) / 1024)))
    priv+=($(($(rollup "$p" Private_Clean) + $(rollup "$p" Private_Dirty))))
    anon+=("$(rollup "$p" Anonymous)")
    threads+=("$(ls "/proc/$p/task" | wc -l)")
    ticks0+=("$(cpuTicks "$p")")
    ns0+=("$(runNs "$p")")
    vol0+=("$(threadSum "$p" voluntary_ctxt_switches)")
    invol0+=("$(threadSum "$p" nonvoluntary_ctxt_switches)")
done
echo "idle for $idle s" >&2
sleep "$idle"
cpu=() cpuNs=() vol=() invol=() sw=()
for i in "${!pids[@]}"; do
    p=${pids[i]}
    cpu+=($((($(cpuTicks "$p") - ticks0[i]) * 1000 / hz * 60 / idle)))
    cpuNs+=("$(awk -v a="${ns0[i]}" -v b="$(runNs "$p")" -v t="$idle" 'BEGIN {printf "%.1f", (b - a) / 1e6 * 60 / t}')")
    vol+=($((($(threadSum "$p" voluntary_ctxt_switches) - vol0[i]) * 60 / idle)))
    invol+=($((($(threadSum "$p" nonvoluntary_ctxt_switches) - invol0[i]) * 60 / idle)))
    sw+=($((vol[i] + invol[i])))
done

echo
printf '%-21s %7s %5s %9s %8s %9s %10s %9s %7s %7s\n' "" "docked" "RSS" "private" "anon" "CPU" "CPU" "switches" "of them" ""
printf '%-21s %7s %5s %9s %8s %9s %10s %9s %7s %7s\n' "program" "ms" "MiB" "KiB" "KiB" "ms/min" "sched ms" "/min" "vol." "threads"
for i in "${!pids[@]}"; do
    printf '%-21s %7s %5s %9s %8s %9s %10s %9s %7s %7s\n' "${labels[i]}" "${docks[i]}" "${rss[i]}" \
        "${priv[i]}" "${anon[i]}" "${cpu[i]}" "${cpuNs[i]}" "${sw[i]}" "${vol[i]}" "${threads[i]}"
done
echo "(CPU ms/min: utime + stime, in steps of $((1000 / hz)) ms; sched ms: the same from schedstat, to the nanosecond)"

verdict() { if awk "BEGIN {exit !($1)}"; then echo met; else echo MISSED; fi; }
echo
echo "goals (1 000 entries against the floor; 100 000 entries):"
echo "  docked within 2x the floor's time:  ${docks[2]} ms vs $((2 * docks[0])) ms: $(verdict "${docks[2]} <= 2 * ${docks[0]}")"
echo "  private memory at most 1.1x:        ${priv[2]} KiB vs $((priv[0] * 11 / 10)) KiB: $(verdict "${priv[2]} <= 1.1 * ${priv[0]}")"
echo "  context switches at most 1.1x:      ${sw[2]} vs $((sw[0] * 11 / 10)) per minute: $(verdict "${sw[2]} <= 1.1 * ${sw[0]}")"
echo "  CPU at most 1.5x:                   ${cpu[2]} ms vs $((cpu[0] * 15 / 10)) ms per minute: $(verdict "${cpu[2]} <= 1.5 * ${cpu[0]}")"
echo "  100 000 entries docked within 1 s:  ${docks[3]} ms: $(verdict "${docks[3]} <= 1000")"
