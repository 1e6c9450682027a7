#!/usr/bin/env bash
# A chime on a desktop without a tray, on a virtual X display with the
# window manager openbox, python3-dbusmock's notification server on a
# private session bus, and a private sound server:
#
#   notice-stop.sh VELMORA BUILD_DIR
#
# With no tray the window is shown at start. An entry falls due: its ring
# tone sounds and the program posts a notification with the entry's title,
# "状态:正在报时" and one action, "停止音乐", and keeps it while the sound
# plays. The server telling that the action of another notification was
# chosen changes nothing; telling it of this one ("stop") silences the
# sound, and the notification is closed.
# Alt+F4 ends the program, and bs.dat is left as it was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin --bus notice-stop "$1" "$2" openbox sound 30
notices_start
notices_number 77

start_program 10 "通知测试" "$tone"
wait_for 20 window_shown || fail "without a tray the window is not shown at start"
wait_for 30 window_titled "通知测试" || fail "the due entry did not show its title"
wait_for 10 loud velmora.monitor || fail "the ring tone is not heard"
posted="'Notify', [<'Velmora'>, <uint32 0>, <'velmora'>, <'通知测试'>, <'状态:正在报时'>, <['stop', '停止音乐']>"
wait_for 20 has "$posted" notices_calls || fail "no notification of the chime was posted"
[ "$(notice_count "通知测试")" = 1 ] || fail "the chime posted $(notice_count "通知测试") notifications"
pass "the chime sounds and posts one notification with the title and \"停止音乐\""

notice_invoke 78 stop
sleep 1
loud velmora.monitor || fail "the action of another notification stopped the chime"
! notice_closed 77 || fail "the notification was closed while the chime played on"
notice_invoke 77 stop
wait_for 10 silent velmora.monitor || fail "\"停止音乐\" on the notification did not silence the chime"
wait_for 10 notice_closed 77 ||
    fail "the notification was not closed once the chime was stopped"
is_mapped "$form" || fail "\"停止音乐\" on the notification hid the window"
pass "\"停止音乐\" on the notification silences the chime and closes the notification"

close_form "Alt+F4"
expect_schedule_kept "$app"
all_passed
