#!/usr/bin/env bash
# Chimes missed in a jump of the wall clock, on a virtual X display with the
# window manager openbox, the tray host trayer, the notification server
# dunst and a private sound server, the clock faked by libfaketime:
#
#   tray-missed.sh VELMORA BUILD_DIR
#
# The clock jumps two hours over three entries of the hidden program. The
# program stays hidden while it sleeps (libfaketime's jump signals no clock
# change to it: it sees the jump at the end of its sleep, at most a minute
# later, so the wait allows two), then marks all three announced, the
# latest being more than five minutes late: nothing sounds, and dunst shows
# one notification, "错过的报时", with one line "hh:mm:ss  标题" for each.
# "关闭" ends the program, and bs.dat is left as it was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin --bus tray-missed "$1" "$2" openbox trayer sound 30
dunst_start

# A morning, so that no midnight comes between: entries at half past ten,
# eleven and half past eleven, and the clock set on to noon.
clock_at "today 10:00:00"
faked schedule "$app" 3 1800 "错过测试" "$tone" 1800
told=$(printf '错过的报时\n%s' "$("$schedule_tool" times "$app/bs.dat")")
faked launch velmora "$app"
wait_for 20 docked || fail "the tray icon did not dock"
sleep 3
clock_jump 7200

wait_for 120 has "错过的报时" dunst_shown || fail "no notification of the missed chimes came"
shown=$(dunst_shown)
[ "$shown" = "$told" ] || fail "dunst showed \"$shown\", not \"$told\""
sed 's/^/# dunst showed: /' <<<"$shown"
pass "dunst shows one notification of the three chimes missed, a line each"
no_window_shown || fail "a window came up for chimes missed"
! playing || fail "a player plays though every chime was missed by more than five minutes"
silent velmora.monitor || fail "a sound is heard after the chimes were missed"
pass "none of them sounds"

tray_menu_choose 3
expect_exit "\"关闭\" after the missed chimes"
expect_schedule_kept "$app"
all_passed
