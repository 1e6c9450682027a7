# Sourced by the scripts that start helper processes: each PID added to
# `started` is stopped by stop_started, the last started first.
#
#   forget PID        takes out PID, which has ended by itself or was waited for
#   stop PID          stops PID, waits for it and forgets it
#   stop_started      stops every process in `started`
started=()

forget() {
    local kept=() p
    for p in "${started[@]}"; do
        [ "$p" = "$1" ] || kept+=("$p")
    done
    started=("${kept[@]}")
}

stop() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
    forget "$1"
}

stop_started() {
    while [ ${#started[@]} -gt 0 ]; do
        stop "${started[-1]}"
    done
}
