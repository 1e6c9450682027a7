# Sourced by the scripts that start helper processes: each PID added to
# `started` is stopped by stop_started, the last started first.
#
#   forget PID        takes out PID, which has ended by itself or was waited for
#   stop PID          stops PID, waits for it and forgets it
#   stop_started      stops every process in `started`
#   running [PID], ended [PID]
#                     whether PID (by default $pid) runs or has ended
#   start_until_ready LOG SECONDS READY COMMAND...
#                     starts COMMAND in the background, its output added to
#                     LOG, and waits up to SECONDS until the command READY
#                     succeeds; a start that ends or is not ready by then is
#                     stopped and made again, up to three times, and the
#                     function fails after the third. The helpers of the
#                     tests have been seen to fail so at their start, now and
#                     then, on a loaded machine.
started=()

forget() {
    local kept=() p
    for p in "${started[@]}"; do
        [ "$p" = "$1" ] || kept+=("$p")
    done
    started=("${kept[@]}")
}

stop() {
    # A stopped process ends too: the signal waits for it to go on.
    kill "$1" 2>/dev/null || true
    kill -CONT "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
    forget "$1"
}

running() {
    local p=${1:-$pid}
    [ -e "/proc/$p" ] && [ "$(awk '{print $3}' "/proc/$p/stat" 2>/dev/null)" != Z ]
}
ended() { ! running "$@"; }

start_until_ready() {
    local log=$1 seconds=$2 ready=$3 attempt helper
    shift 3
    for attempt in 1 2 3; do
        "$@" >>"$log" 2>&1 &
        helper=$!
        started+=("$helper")
        wait_for "$seconds" _ready_or_ended "$ready" "$helper" || true
        if running "$helper" && "$ready"; then
            return 0
        fi
        stop "$helper"
    done
    return 1
}
_ready_or_ended() { "$1" || ended "$2"; }

stop_started() {
    while [ ${#started[@]} -gt 0 ]; do
        stop "${started[-1]}"
    done
}
