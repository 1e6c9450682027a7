# Sourced by the scripts that check the program from outside, once $scratch
# holds their logs: `pass WHAT` counts a check that held; `fail WHAT` says
# which check did not, shows the end of every log in $scratch and ends the
# script; `all_passed` ends a script whose checks all held. Either way the
# last line is the count of passed and failed checks.
passed=0
pass() {
    passed=$((passed + 1))
    echo "ok - $*"
}
fail() {
    echo "FAILED - $*" >&2
    local log
    for log in "$scratch"/*.log; do
        if [ -s "$log" ]; then
            echo "== $log" >&2
            tail -n 20 "$log" >&2
        fi
    done
    echo "$passed passed, 1 failed"
    exit 1
}
all_passed() {
    echo "$passed passed, 0 failed"
}
