#!/usr/bin/env bash
# One program per schedule from any shell: starts with and without the
# session's runtime folder (as after `su - user`, over ssh or from cron),
# on a virtual X display with the window manager openbox and the tray host
# trayer:
#
#   two-environments.sh VELMORA BUILD_DIR
#
# The program of the session adds an entry, and so replaces bs.dat; a start
# without XDG_RUNTIME_DIR (and one with another XDG_STATE_HOME as well) then
# finds the schedule held, cannot reach the holder's socket, says which
# process holds it and ends with 1: no second program, no entry lost. The same the other way round, and for a schedule
# not made yet, which the lock in the state folder stands for.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin two-environments "$1" "$2" openbox trayer gstreamer

schedule "$app" 1 3600 "会话" /tmp/none.wav
withoutRuntime() {
    env -u XDG_RUNTIME_DIR "${@:3}" "$2/velmora" >"$scratch/$1.log" 2>&1 &
    pid=$!
    started+=("$pid")
}
heldBy() {
    echo "velmora: 另一个 Velmora 正在使用这个日程 (进程 $1) / another Velmora (process $1) holds this schedule"
}
onlyOne() {
    local p
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/exe" 2>/dev/null)" = "$1/velmora" ] || continue
        [ "${p#/proc/}" = "$2" ] || fail "a second program runs: ${p#/proc/}"
    done
}
# A start from the other environment: the message, status 1, no program.
refused() {
    ended_with "$pid" "$3"
    [ "$status" = 1 ] || fail "$3 ended with status $status, not 1"
    [ "$(cat "$scratch/$1.log")" = "$(heldBy "$2")" ] || fail "$3 printed: $(cat "$scratch/$1.log")"
}

launch session "$app"
first=$pid
wait_for 40 docked "$first" || fail "the session's program did not start"
launch show "$app"
ended_with "$pid" "a start from the session"
wait_for 30 window_shown "$first" || fail "a start from the session did not bring up the window"
add_entry "$form" "加的" /tmp/none.wav
twoEntries() { [ "$("$schedule_tool" list "$app/bs.dat" | wc -l)" = 2 ]; }
wait_for 30 twoEntries || fail "the entry was not saved: $("$schedule_tool" list "$app/bs.dat")"
listed=$("$schedule_tool" list "$app/bs.dat")
pass "the session's program saves an entry, which replaces bs.dat"

withoutRuntime shell "$app"
refused shell "$first" "a start without the runtime folder"
onlyOne "$app" "$first"
# With a state folder of its own too, only the lock on bs.dat itself, which
# the save took along to the file it put in its place, can stop it.
withoutRuntime other-state "$app" XDG_STATE_HOME="$scratch/other-state"
refused other-state "$first" "a start without the runtime folder and with another state folder"
onlyOne "$app" "$first"
[ "$("$schedule_tool" list "$app/bs.dat")" = "$listed" ] || fail "bs.dat changed: $("$schedule_tool" list "$app/bs.dat")"
running "$first" || fail "the session's program ended"
pass "a start without the runtime folder names the holder and ends with 1; no entry lost"

stop "$first"
withoutRuntime shell-first "$app"
first=$pid
wait_for 40 docked "$first" || fail "a program started without the runtime folder did not start"
launch session-second "$app"
refused session-second "$first" "a start from the session"
onlyOne "$app" "$first"
stop "$first"
[ "$("$schedule_tool" list "$app/bs.dat")" = "$listed" ] || fail "bs.dat changed: $("$schedule_tool" list "$app/bs.dat")"
pass "the other way round: the session's start names the holder and ends with 1"

fresh=$(program_copy fresh)
launch fresh "$fresh"
first=$pid
wait_for 40 docked "$first" || fail "a program on a schedule not made yet did not start"
withoutRuntime fresh-shell "$fresh"
refused fresh-shell "$first" "a start without the runtime folder on a schedule not made yet"
onlyOne "$fresh" "$first"
stop "$first"
[ ! -e "$fresh/bs.dat" ] || fail "a schedule not made yet was made"
pass "a schedule not made yet is held through the state folder"
all_passed
