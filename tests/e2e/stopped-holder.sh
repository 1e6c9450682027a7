#!/usr/bin/env bash
# One program per schedule: a start on a schedule whose program is stopped
# (kill -STOP), on a virtual X display with the window manager openbox and
# the tray host trayer:
#
#   stopped-holder.sh VELMORA BUILD_DIR
#
# The start waits its 2 s for an answer, then says so in one line, ends with
# 1 and starts no second program; it writes nothing. Once the first program
# goes on (kill -CONT), the next start hands over to it again.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin stopped-holder "$1" "$2" openbox trayer gstreamer

guard=$XDG_RUNTIME_DIR/velmora
start_program 3600 "单例" /tmp/none.wav
first=$pid
listing() { ls -l --time-style=+%s.%N "$guard"; }
before=$(listing)

kill -STOP "$first"
began=$(date +%s%N)
launch stopped "$app"
ended_with "$pid" "a start while the program is stopped"
waited=$((($(date +%s%N) - began) / 1000000))
[ "$status" = 1 ] || fail "a start while the program is stopped ended with status $status, not 1"
said="velmora: 另一个 Velmora 正在使用这个日程，但没有响应 / another Velmora holds this schedule but does not answer"
[ "$(cat "$scratch/stopped.log")" = "$said" ] || fail "a start while the program is stopped printed: $(cat "$scratch/stopped.log")"
[ "$waited" -ge 2000 ] || fail "a start gave up on the stopped program after $waited ms, not 2 s"
pass "a start while the program is stopped says that it does not answer and ends with 1"

for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe" 2>/dev/null)" = "$app/velmora" ] || continue
    [ "${p#/proc/}" = "$first" ] || fail "a second program runs: ${p#/proc/}"
done
[ "$(listing)" = "$before" ] || fail "the start changed $guard: $(listing)"
expect_schedule_kept "$app"
pass "it starts no second program and writes nothing"

kill -CONT "$first"
launch again "$app"
ended_with "$pid" "a start once the program goes on"
[ "$status" = 0 ] || fail "a start once the program goes on ended with status $status"
[ ! -s "$scratch/again.log" ] || fail "a start once the program goes on printed: $(cat "$scratch/again.log")"
wait_for 10 window_shown "$first" || fail "a start once the program goes on did not bring up its window"
[ "$(tray_icons_of "$first" | wc -l)" = 1 ] || fail "the program shows more than one icon"
stop "$first"
pass "once the program goes on, the next start hands over to it again"
expect_schedule_kept "$app"
all_passed
