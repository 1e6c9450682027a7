#!/usr/bin/env bash
# One program per schedule: starts on a schedule that a running program
# serves, on a virtual X display with the window manager openbox and the
# tray host trayer:
#
#   second-start.sh VELMORA BUILD_DIR
#
# A second start, even without a display, brings up the running program's
# window at its place and active, and ends with 0 having printed nothing; a
# start brings back the window hidden by a minimise, and the program keeps
# one icon. After a kill -9 the next start runs and serves the schedule.
# bs.dat is left as it was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin second-start "$1" "$2" openbox trayer gstreamer

start_program 3600 "单例" /tmp/none.wav
first=$pid
no_window_shown "$first" || fail "with a tray the window is shown at start"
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
launch after-kill "$app"
first=$pid
wait_for 40 docked "$first" || fail "after a kill -9 the next start did not run"
launch after-kill-second "$app"
ended_with "$pid" "a second start after a kill -9"
[ "$status" = 0 ] || fail "after a kill -9 a second start ended with status $status"
wait_for 30 window_shown "$first" || fail "after a kill -9 a second start did not bring up the window"
stop "$first"
pass "after a kill -9 the next start runs and serves the schedule"
expect_schedule_kept "$app"
all_passed
