#!/usr/bin/env bash
# A tray that comes after the program, on a virtual X display with the window
# manager openbox:
#
#   tray-arrives.sh VELMORA BUILD_DIR
#
# Before any tray exists the window is shown at start, at its place, and a
# minimise request minimises it. Once trayer starts the icon docks, a click
# on it brings the window back, and from then on a minimise request hides
# it; "关闭" ends the program, and bs.dat is left as it was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin --bus tray-arrives "$1" "$2" openbox

start_program 3600 "端到端测试" /tmp/none.wav
wait_for 40 window_shown || fail "without a tray the window is not shown at start"
read -r x y _ _ < <(outer_rect "$form")
[ "$x $y" = "192 114" ] || fail "the window's outer top-left is ($x,$y), not (192,114)"
pass "without a tray the window is shown at start, at (192,114)"
xdotool windowminimize "$form"
wait_for 30 is_iconic "$form" || fail "without a tray a minimise request does not minimise"
pass "without a tray a minimise request minimises the window"

tray_start
wait_for 40 docked || fail "the icon did not dock when the tray host started"
pass "the icon docks once a tray host starts"
tray_click 1
wait_for 30 is_normal "$form" || fail "a click on the icon did not bring the minimised window back"
pass "a click on the icon brings the minimised window back"
xdotool windowminimize "$form"
wait_for 30 is_unmapped "$form" || fail "with a tray a minimise request does not hide the window"
is_iconic "$form" && fail "the window was left minimised"
pass "with a tray a minimise request hides the window"

tray_menu_choose 3
expect_exit "\"关闭\""
expect_schedule_kept "$app"
all_passed
