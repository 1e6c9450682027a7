# Sourced by the scripts that drive the program on a virtual display.

# wait_for SECONDS COMMAND...: runs COMMAND every 0.05 s until it succeeds;
# fails when SECONDS have passed first.
wait_for() {
    local deadline=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@"; do
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# has TEXT COMMAND...: whether COMMAND succeeds and prints TEXT. (A pipe into
# grep -q could end COMMAND early with SIGPIPE, which pipefail reports.)
has() {
    local printed
    printed=$("${@:2}" 2>/dev/null) || return 1
    [[ "$printed" == *"$1"* ]]
}
