#!/usr/bin/env bash
# The wall clock set forward over an entry while the program sleeps, on a
# virtual X display with the window manager openbox, the tray host trayer
# and a private sound server, the clock faked by libfaketime:
#
#   tray-clock-jump.sh VELMORA BUILD_DIR
#
# The hidden program sleeps with its entry ten minutes ahead; the clock
# jumps twelve minutes. The program wakes (libfaketime's jump does not
# reach the kernel's clock, so no clock change is signalled: it wakes at the
# end of its sleep, at most a minute later), finds the entry missed and,
# at most five minutes late, fires it late: its player starts after the
# jump, the window comes up with its title and the ring tone is heard.
# "停止音乐" silences it, "关闭" ends the program, and bs.dat is left as it
# was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin --bus tray-clock-jump "$1" "$2" openbox trayer sound 120

# A morning, so that no midnight comes between.
clock_at "today 10:00:00"
faked start_program 600 "跳变测试" "$tone"
sleep 3
no_window_shown || fail "the entry ten minutes ahead fired"
jumped=$(since_boot)
clock_jump 720
wait_for 90 window_titled "跳变测试" || fail "the entry that the clock jumped over did not fire"
wait_for 10 playing || fail "no player plays the entry fired late"
fired=$(started_since_boot "$player")
later_than "$fired" "$jumped" || fail "the player started at $fired s, before the jump at $jumped s"
wait_for 10 loud velmora.monitor || fail "the entry fired late is not heard"
pass "the entry jumped over fires late, $(awk -v f="$fired" -v j="$jumped" 'BEGIN {printf "%.1f", f - j}') s after the jump, and is heard"

tray_stop_music
tray_menu_choose 3
expect_exit "\"关闭\" after the late chime"
expect_schedule_kept "$app"
all_passed
