#!/usr/bin/env bash
# Measures the program's footprint and the toolkit's floor (FloorApp: a
# hidden widget, a tray icon with a menu of three items and a one-second
# timer) on a virtual X display with the tray host trayer, a private session
# bus and an accessibility bus with no screen reader on, as a desktop such as
# GNOME has them, and writes the raw figures of one run; table.sh turns the
# figures of one or more runs into the table:
#
#   measure.sh BUILD_DIR [IDLE_SECONDS [VELMORA...]] >FIGURES
#
# The programs: the floor, then BUILD_DIR's velmora and each other VELMORA
# given (another build of the program, with its player process beside it,
# to compare with), each with 0, 1 000 and 100 000 entries (all due hours
# later, so that nothing chimes). For each: the time from exec until the
# tray icon is docked, for three starts; then, with all of them running side
# by side, resident, proportional (PSS), private (Private_Clean +
# Private_Dirty of smaps_rollup) and anonymous memory and the thread count at
# least 20 s after the start; then, for each in turn idling hidden alone
# while the others are stopped, the counters of CPU time (utime + stime in
# clock ticks, and the run time of schedstat in nanoseconds) and of context
# switches (voluntary and nonvoluntary, all threads: each is a wake-up)
# before and after IDLE_SECONDS (default 60). Alone, because the toolkit
# lines up one-second timers on whole seconds: side by side, the programs
# all wake at the same moment, and whichever runs last on the machine's few
# cores pays for the others in cold caches.
#
# Then the floor and each velmora with 1 000 entries idle the same way, alone,
# with their window shown: a click on the tray icon shows it, the counters
# start 35 s later, and the memory is read after them. The first paint of a
# window starts the toolkit's pool threads, which end after 30 s idle, and a
# thread that ends takes its counters with it.
#
# Then the same once more with a screen reader on, which the accessibility
# bus tells each toolkit at its start: a fresh copy of the floor and of each
# velmora with 1 000 entries, shown by a click, idles alone.
#
# FIGURES holds a header line and a line a program and state (hidden, then
# shown, then "shown, screen reader"), its fields separated by tabs; a shown
# line has no docking times. Takes about 1 + (5 x BUILDS + 3) x
# (IDLE_SECONDS + 20) / 60 minutes, BUILDS being the number of velmoras;
# progress goes to stderr.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tests/tools/session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/figures.sh"

build=$(cd "$1" && pwd)
idle=${2:-60}
velmoras=("$build/velmora")
for v in "${@:3}"; do
    velmoras+=("$(cd "$(dirname "$v")" && pwd)/$(basename "$v")")
done
floor=$build/footprint/FloorApp
schedule_tool=$build/tools/ScheduleTool
settle=20
starts=3
# After a click has shown a window, before its counters start: the pool
# threads have ended by then.
shownSettle=35

session_begin --bus footprint "$@"
export PULSE_RUNTIME_PATH=$scratch/no-pulse
# The programs run in an empty working folder, so that nothing in a busy
# folder (such as /tmp) can wake them.
mkdir -p "$scratch/cwd"
cd "$scratch/cwd"

display_start
atspi_bus_start
# Room for every program's icon: trayer puts each new icon first, and an
# icon pushed off the panel's end cannot be clicked.
tray_start $((22 * (1 + 3 * ${#velmoras[@]}) + 20))

usNow() { echo "${EPOCHREALTIME/./}"; }
# The icon's window has the program's file name for its class's instance
# name (its caption is the application's name, "Velmora" for every copy).
inTray() { has ": (\"$1\" " xwininfo -tree -id "$TRAY_PANEL"; }
notInTray() { ! inTray "$1"; }

# startDocked DIR NAME: starts DIR/NAME, waits until its icon is docked and
# sets pid and dockUs (microseconds from exec until docked).
startDocked() {
    local dir=$1 name=$2 t0
    wait_for 10 notInTray "$name" || fail "an icon of $name is still docked"
    t0=$(usNow)
    "$dir/$name" >>"$scratch/$name.log" 2>&1 &
    pid=$!
    started+=("$pid")
    until inTray "$name"; do
        running || fail "$name ended at start; see $scratch/$name.log"
        [ $(($(usNow) - t0)) -lt 20000000 ] || fail "$name did not dock"
    done
    dockUs=$(($(usNow) - t0))
}

# Sums over all threads of a process.
threadSum() {
    cat /proc/"$1"/task/*/status 2>/dev/null | awk -v f="$2:" '$1 == f {s += $2} END {print s + 0}'
}
runNs() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
cpuTicks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
counters() {
    echo "$(cpuTicks "$1") $(runNs "$1") $(threadSum "$1" voluntary_ctxt_switches)" \
        "$(threadSum "$1" nonvoluntary_ctxt_switches)"
}
threadCount() { ls "/proc/$1/task" | wc -l; }

labels=()
pids=()
dirs=()
names=()
docks=()
lastStart=0

# start LABEL DIR NAME: three starts, their docking times kept; the third
# start stays running for the idle measurement.
start() {
    local label=$1 dir=$2 name=$3 i times=()
    for ((i = 1; i <= starts; i++)); do
        startDocked "$dir" "$name"
        times+=("$dockUs")
        [ "$i" -lt "$starts" ] && stop "$pid"
    done
    lastStart=$(usNow)
    labels+=("$label")
    pids+=("$pid")
    dirs+=("$dir")
    names+=("$name")
    docks+=("${times[*]}")
    echo "started: $label" >&2
}

floorDir=$scratch/floor
mkdir -p "$floorDir"
cp "$floor" "$floorDir/FloorApp"
start "floor (FloorApp)" "$floorDir" FloorApp
# The programs whose window is shown in the end: the floor and each velmora
# with 1 000 entries.
toShow=(0)

for b in "${!velmoras[@]}"; do
    v=${velmoras[b]}
    for n in 0 1000 100000; do
        dir=$scratch/velmora-$b-$n
        mkdir -p "$dir"
        # Each copy has a name of its own, and so has its icon's window.
        cp "$v" "$dir/velmora-$b-$n"
        cp "$(dirname "$v")/velmora-player" "$dir/velmora-player"
        if [ "$n" -gt 0 ]; then
            "$schedule_tool" write "$dir/bs.dat" "$n" 7200 "提醒事项" "/usr/share/sounds/chime.wav"
        fi
        [ "$n" -eq 1000 ] && toShow+=("${#pids[@]}")
        start "velmora ($(basename "$(dirname "$v")")), $n entries" "$dir" "velmora-$b-$n"
    done
done

# The memory of all of them side by side, so that the libraries they share
# count alike for each.
wait_s=$(((settle * 1000000 - ($(usNow) - lastStart)) / 1000000))
[ "$wait_s" -gt 0 ] && sleep "$wait_s"
memory=()
for p in "${pids[@]}"; do
    memory+=("$(memory_of "$p") $(threadCount "$p")")
done

# Then each idles alone; a program let go again first has two seconds to
# catch up on the ticks it missed.
before=() after=()
kill -STOP "${pids[@]}"
for i in "${!pids[@]}"; do
    kill -CONT "${pids[i]}"
    sleep 2
    echo "idle for $idle s, hidden: ${labels[i]}" >&2
    before+=("$(counters "${pids[i]}")")
    sleep "$idle"
    after+=("$(counters "${pids[i]}")")
    kill -STOP "${pids[i]}"
done

# idleShown PID: shows PID's window with a click on its icon, lets its
# threads settle and takes its counters over IDLE_SECONDS, then its memory,
# into shownBefore, shownAfter and shownMemory.
idleShown() {
    pid=$1
    docked || fail "the icon of ${labels[i]} is gone"
    tray_click 1
    wait_for 20 window_shown || fail "a click on the icon did not show the window of ${labels[i]}"
    sleep "$shownSettle"
    shownBefore+=("$(counters "$pid")")
    sleep "$idle"
    shownAfter+=("$(counters "$pid")")
    shownMemory+=("$(memory_of "$pid") $(threadCount "$pid")")
}

# The same with the window shown, which a click on the icon does.
shownMemory=() shownBefore=() shownAfter=()
for i in "${toShow[@]}"; do
    kill -CONT "${pids[i]}"
    sleep 2
    echo "idle for $idle s, shown: ${labels[i]}" >&2
    idleShown "${pids[i]}"
    kill -STOP "${pids[i]}"
done

# And with a screen reader on, in fresh copies of the same programs; the
# others stay stopped.
for i in "${toShow[@]}"; do
    stop "${pids[i]}"
done
screen_reader_on
for i in "${toShow[@]}"; do
    startDocked "${dirs[i]}" "${names[i]}"
    sleep 2
    echo "idle for $idle s, shown with a screen reader: ${labels[i]}" >&2
    idleShown "$pid"
    stop "$pid"
done
row program state "docked us" "RSS KiB" "PSS KiB" "private KiB" "anon KiB" threads "idle s" \
    "ticks/s" "ticks" "ticks after" "sched ns" "sched ns after" "voluntary" "voluntary after" \
    "nonvoluntary" "nonvoluntary after"
# figures LABEL STATE DOCKS MEMORY BEFORE AFTER: one line.
figures() {
    local rss pss priv anon threads t0 n0 v0 i0 t1 n1 v1 i1
    read -r rss pss priv anon threads <<<"$4"
    read -r t0 n0 v0 i0 <<<"$5"
    read -r t1 n1 v1 i1 <<<"$6"
    row "$1" "$2" "$3" "$rss" "$pss" "$priv" "$anon" "$threads" "$idle" "$(getconf CLK_TCK)" \
        "$t0" "$t1" "$n0" "$n1" "$v0" "$v1" "$i0" "$i1"
}
for i in "${!pids[@]}"; do
    figures "${labels[i]}" hidden "${docks[i]}" "${memory[i]}" "${before[i]}" "${after[i]}"
done
shown=${#toShow[@]}
for k in "${!toShow[@]}"; do
    figures "${labels[toShow[k]]}" shown - "${shownMemory[k]}" "${shownBefore[k]}" "${shownAfter[k]}"
done
for k in "${!toShow[@]}"; do
    figures "${labels[toShow[k]]}" "shown, screen reader" - "${shownMemory[shown + k]}" \
        "${shownBefore[shown + k]}" "${shownAfter[shown + k]}"
done
