#!/usr/bin/env bash
# A program that stays in the tray, on a virtual X display with the window
# manager openbox and the tray host trayer:
#
#   tray-hidden.sh VELMORA BUILD_DIR
#
# Started with a thousand entries, none of them due, it docks its icon and
# sleeps with no font file and none of the font database's caches mapped: a
# window that nobody has seen needs no fonts, and a tick that nothing is due
# for waits. A click on the icon shows the
# window, whose Song face is mapped from then on. "关闭" ends the program,
# and bs.dat is left as it was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin --bus tray-hidden "$1" "$2" openbox trayer

# The font files and font caches that the program maps.
fontFiles() { awk '$6 ~ /\/fonts\/|\/fontconfig\// {print $6}' "/proc/$pid/maps" | sort -u; }
songFaceMapped() { fontFiles | grep -q '/uming\.ttc$'; }

schedule "$app" 1000 3600 "端到端测试" /tmp/none.wav
launch velmora "$app"
wait_for 40 docked || fail "the tray icon did not dock"
# How often the program's main thread has run: a tick each second would
# wake it three times in three seconds.
runs() { awk '{print $3}' "/proc/$pid/schedstat"; }
sleep 2
before=$(runs)
sleep 3
[ $(($(runs) - before)) -lt 3 ] || fail "the hidden program woke $(($(runs) - before)) times in 3 s"
no_window_shown || fail "a window is shown at start"
files=$(fontFiles)
[ -z "$files" ] || fail "the hidden program maps font files: $files"
pass "hidden in the tray the program sleeps with no font file mapped"

tray_click 1
wait_for 30 window_shown || fail "a left click did not show the window"
wait_for 30 songFaceMapped || fail "the shown window does not map its Song face: $(fontFiles)"
pass "the shown window maps its Song face"

tray_menu_choose 3
expect_exit "\"关闭\""
expect_schedule_kept "$app"
all_passed
