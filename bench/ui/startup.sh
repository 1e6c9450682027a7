#!/usr/bin/env bash
# startup.sh BUILD_DIR [COUNT...]
#
# How long the whole program takes from its start to sleeping in its event
# loop, with a bs.dat of COUNT entries beside it (by default 0, 1000 and
# 100000), three runs each. The program reads bs.dat from its own directory,
# so each run starts a copy of the built executable in a fresh directory.
# Idle means: the main thread is sleeping and has used no CPU time for 100 ms;
# the figure is the moment it last ran before that. On the offscreen platform
# there is no tray, so the program shows its window at start.
set -euo pipefail

build=${1:?usage: startup.sh BUILD_DIR [COUNT...]}
shift
counts=("$@")
if ((${#counts[@]} == 0)); then
    counts=(0 1000 100000)
fi
velmora=$build/velmora
schedule=$build/tools/ScheduleTool
[[ -x $velmora && -x $schedule ]] || {
    echo "no velmora or tools/ScheduleTool under $build" >&2
    exit 1
}

scratch=$(mktemp -d /tmp/velmora-startup.XXXXXX)
pid=
cleanup() {
    if [[ -n $pid ]]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

# A read that never gets data: a sleep that needs no new process.
exec {never}<> <(:)
nap() { read -r -t "$1" -u "$never" || true; }

microseconds() { echo $((${EPOCHREALTIME/./})); }

# The main thread's state letter and its CPU time in nanoseconds.
sample() {
    local stat sched
    read -r stat <"/proc/$pid/stat" || return 1
    read -r sched <"/proc/$pid/schedstat" || return 1
    stat=${stat##*) }
    state=${stat%% *}
    cpu=${sched%% *}
}

for n in "${counts[@]}"; do
    dir=$scratch/$n
    mkdir "$dir"
    cp "$velmora" "$dir/velmora"
    # Entries an hour ahead: none falls due while the program starts.
    "$schedule" write "$dir/bs.dat" "$n" 3600 "条目" /usr/share/sounds/整点报时.wav
    for run in 1 2 3; do
        start=$(microseconds)
        "$dir/velmora" >/dev/null 2>&1 &
        pid=$!
        last=-1
        since=$start
        while sample; do
            now=$(microseconds)
            if [[ $state == S && $cpu == "$last" ]]; then
                ((now - since >= 100000)) && break
            else
                last=$cpu
                since=$now
            fi
            nap 0.002
        done
        printf '%6d entries, run %d: idle after %4d ms\n' "$n" "$run" $(((since - start) / 1000))
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        pid=
    done
done
