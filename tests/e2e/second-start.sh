#!/usr/bin/env bash
# One program per schedule: starts on a schedule that a running program
# serves, on a virtual X display with the window manager openbox and the
# tray host trayer:
#
#   second-start.sh VELMORA BUILD_DIR
#
# The running program holds the schedule's lock and socket in a folder of
# the runtime folder that only its user may enter. A second start, even
# without a display, brings up the running program's window at its place and
# active, and ends with 0 having printed nothing; a start brings back the
# window hidden by a minimise, and the program keeps one icon. After a
# kill -9 the lock and the socket stay behind, and the next start runs and
# serves the schedule. A start while the program shows its start-up box is
# answered, and the window comes once the box is closed. bs.dat is left as
# it was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin second-start "$1" "$2" openbox trayer gstreamer

guard=$XDG_RUNTIME_DIR/velmora
start_program 3600 "单例" /tmp/none.wav
first=$pid
no_window_shown "$first" || fail "with a tray the window is shown at start"
[ "$(stat -c '%a %u' "$guard")" = "700 $(id -u)" ] || fail "$guard is $(stat -c '%a %u' "$guard")"
socket=$(find "$guard" -name '*.socket' -type s)
lock=${socket%.socket}.lock
[ -n "$socket" ] && [ -f "$lock" ] || fail "$guard holds $(ls "$guard")"
pass "the program holds a lock and a socket in a folder of its user alone"
(
    unset DISPLAY
    exec "$app/velmora"
) >"$scratch/second.log" 2>&1 &
second=$!
started+=("$second")
ended_with "$second" "a second start"
[ "$status" = 0 ] || fail "a second start ended with status $status, not 0"
[ ! -s "$scratch/second.log" ] || fail "a second start printed: $(cat "$scratch/second.log")"
wait_for 30 window_shown "$first" || fail "a second start did not bring up the running window"
read -r x y _ _ < <(outer_rect "$form")
[ "$x $y" = "192 114" ] || fail "the window came up at ($x,$y), not (192,114)"
wait_for 30 is_active "$form" || fail "the window brought up is not active"
pass "a second start, without a display, brings up the running window and ends with 0"

xdotool windowminimize "$form"
main=$form
wait_for 30 no_window_shown "$first" || fail "a minimise request did not hide the window"
launch again "$app"
ended_with "$pid" "a start with the window hidden"
[ "$status" = 0 ] || fail "a start with the window hidden ended with status $status"
wait_for 30 is_normal "$main" || fail "a start did not bring back the hidden window"
[ "$(tray_icons_of "$first" | wc -l)" = 1 ] || fail "the running program shows more than one icon"
pass "a start brings back the window hidden by a minimise"

kill -9 "$first"
wait "$first" 2>/dev/null || true
forget "$first"
[ -S "$socket" ] && [ -f "$lock" ] || fail "a kill -9 left no socket and lock to start after"
launch after-kill "$app"
first=$pid
wait_for 40 docked "$first" || fail "after a kill -9 the next start did not run"
launch after-kill-second "$app"
ended_with "$pid" "a second start after a kill -9"
[ "$status" = 0 ] || fail "after a kill -9 a second start ended with status $status"
wait_for 30 window_shown "$first" || fail "after a kill -9 a second start did not bring up the window"
stop "$first"
pass "after a kill -9 the next start runs and serves the schedule"

# The start-up box of a bs.dat that its user may not read (as root, the
# user nobody, whose folder and file they are): a start meanwhile is
# answered, and the window comes up once the box is closed.
lesser_user
boxed=$(program_copy boxed)
: >"$boxed/bs.dat"
chmod 000 "$boxed/bs.dat"
[ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$boxed"
launchBoxed() {
    "${asUser[@]}" env HOME="$user/home" XDG_RUNTIME_DIR="$user/runtime" \
        "$boxed/velmora" >"$scratch/$1.log" 2>&1 &
    pid=$!
    started+=("$pid")
}
launchBoxed boxed
first=$pid
wait_for 20 window_shown "$first" || fail "an unreadable bs.dat gave no start-up box"
box=$form
launchBoxed boxed-second
ended_with "$pid" "a start under the start-up box"
[ "$status" = 0 ] || fail "a start under the start-up box ended with status $status"
[ ! -s "$scratch/boxed-second.log" ] || fail "a start under the start-up box printed: $(cat "$scratch/boxed-second.log")"
pid=$first
window_titled Velmora && fail "the window came up under the start-up box"
xdotool windowactivate "$box" 2>/dev/null || true
wait_for 10 is_active "$box" || fail "the start-up box could not be activated"
xdotool key Return
wait_for 10 window_titled Velmora || fail "the window did not come up once the start-up box was closed"
stop "$first"
pass "a start under the start-up box is answered, and the window comes once the box is closed"
expect_schedule_kept "$app"
all_passed
