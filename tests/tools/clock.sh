# Sourced through session.sh: the wall clock that libfaketime shows the
# commands run through `faked`, and when things happened by the system's own
# clock of seconds since boot, which no faked clock changes.
#
#   clock_at TIME        the faked clock reads TIME now (anything `date -d`
#                        takes) and runs on from there
#   clock_jump SECONDS   moves the faked clock on by SECONDS at once, for
#                        every command running under it
#   faked COMMAND...     runs COMMAND (a function of these scripts too) with
#                        the faked clock; it keeps its own PID
#   since_boot           seconds since boot now, to the hundredth
#   started_since_boot PID
#                        when PID started, in seconds since boot
#   later_than A B       whether A seconds lie after B (decimals both)
#   same_day_for SECONDS waits, if the next SECONDS of the wall clock cross
#                        midnight, until midnight has passed: for a scenario
#                        whose checks take an entry's day for the day it
#                        starts on

fake_offset=0
clock_at() {
    fake_offset=$(($(date -d "$1" +%s) - $(date +%s)))
    _write_offset
}

clock_jump() {
    fake_offset=$((fake_offset + $1))
    _write_offset
}

# libfaketime reads the file at each reading of the clock: it is replaced
# whole, never seen half-written.
_write_offset() {
    printf '%+d\n' "$fake_offset" >"$scratch/faketime.new"
    mv "$scratch/faketime.new" "$scratch/faketime"
}

faked() {
    [ -e "$scratch/faketime" ] || _write_offset
    LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 \
        FAKETIME_TIMESTAMP_FILE=$scratch/faketime FAKETIME_NO_CACHE=1 "$@"
}

since_boot() { awk '{print $1}' /proc/uptime; }

# The 22nd field of /proc/PID/stat, in clock ticks; the command's name
# before it may hold blanks and parentheses.
started_since_boot() {
    local stat
    stat=$(cat "/proc/$1/stat") || return 1
    awk -v ticks="$(getconf CLK_TCK)" '{printf "%.2f\n", $20 / ticks}' <<<"${stat##*) }"
}

later_than() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a > b)}'; }

same_day_for() {
    local now midnight
    now=$(date +%s)
    midnight=$(date -d tomorrow\ 00:00:00 +%s)
    [ $((midnight - now)) -ge "$1" ] || sleep $((midnight - now + 1))
}
