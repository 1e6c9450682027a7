#!/usr/bin/env bash
# A stall across an entry's time, on a virtual X display with the window
# manager openbox, the tray host trayer and a private sound server:
#
#   tray-stall.sh VELMORA BUILD_DIR
#
# The hidden program is stopped (SIGSTOP) for 20 s over the whole firing
# window of an entry, as a suspended laptop would be. Once it goes on
# (SIGCONT) the entry fires late: its player starts after the window, the
# window comes up with the entry's title and the ring tone is heard.
# "停止音乐" silences it, "关闭" ends the program, and bs.dat is left as it
# was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin --bus tray-stall "$1" "$2" openbox trayer sound 120

# Due 40 s after it is written: time for the icon to dock first.
due=$(awk -v t="$(since_boot)" 'BEGIN {print t + 40}')
start_program 40 "停顿测试" "$tone"
# An entry fires less than 6 s either side of its time: the stall starts
# 8 s before and ends 12 s after.
wait=$(awk -v t="$due" -v now="$(since_boot)" 'BEGIN {print t - 8 - now}')
later_than "$wait" 0 || fail "the icon docked too late to stop the program before the entry"
sleep "$wait"
no_window_shown || fail "the entry fired before its time"
! playing || fail "the entry started its player before its time"
kill -STOP "$pid"
sleep 20
later_than "$(since_boot)" "$(awk -v t="$due" 'BEGIN {print t + 6}')" ||
    fail "the stall ended before the entry's firing window"
kill -CONT "$pid"
pass "the hidden program was stopped for 20 s over the entry's firing window"

wait_for 30 window_titled "停顿测试" || fail "after the stall the entry did not bring up the window"
wait_for 10 playing || fail "after the stall no player plays the entry"
fired=$(started_since_boot "$player")
later_than "$fired" "$(awk -v t="$due" 'BEGIN {print t + 6}')" ||
    fail "the player started at $fired s, inside the entry's window, which ends at $due + 6 s"
wait_for 10 loud velmora.monitor || fail "the entry fired late is not heard"
pass "the entry fires late, $(awk -v f="$fired" -v t="$due" 'BEGIN {printf "%.1f", f - t}') s after its time, and is heard"

tray_stop_music
tray_menu_choose 3
expect_exit "\"关闭\" after the late chime"
expect_schedule_kept "$app"
all_passed
