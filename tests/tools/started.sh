# Sourced by the scripts that start helper processes: each PID added to
# `started` is stopped by stop_started, the last started first; forget PID
# takes out one that has ended by itself.
started=()

forget() {
    local kept=() p
    for p in "${started[@]}"; do
        [ "$p" = "$1" ] || kept+=("$p")
    done
    started=("${kept[@]}")
}

stop_started() {
    local i
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        kill "${started[i]}" 2>/dev/null || true
        wait "${started[i]}" 2>/dev/null || true
    done
    started=()
}
