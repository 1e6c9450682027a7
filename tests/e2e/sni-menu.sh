#!/usr/bin/env bash
# The icon, its menu and the window in a StatusNotifierItem tray host
# (tests/tools/sni.sh) on a virtual X display and a private session bus:
#
#   sni-menu.sh VELMORA BUILD_DIR
#
# The icon registers with the watcher, titled "Velmora" without a tooltip,
# and no window is shown; a left click on the icon shows the window;
# "隐  藏" hides it and "设置" in the icon's menu brings it back. The menu
# holds "设置", "停止音乐" and "关闭", "停止音乐" disabled while nothing
# plays, so that a click on it leaves the menu open; "关闭" ends the program,
# and bs.dat is left as it was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin --bus sni-menu "$1" "$2" xvfb sni

start_program 3600 "托盘测试" /tmp/none.wav
pass "the icon registers with the watcher"
title=$(sni_item title "$item")
[ "$title" = Velmora ] || fail "the icon's title is \"$title\", not \"Velmora\""
tooltip=$(sni_item tooltip "$item" | tr '\n' '|')
[ "$tooltip" = "|0|||" ] || fail "the icon has a tooltip: $tooltip"
pass "the icon is titled \"Velmora\" and has no tooltip"
wait_for 30 sni_icon_drawn || fail "the host did not draw the icon"
no_window_shown || fail "a window is shown at start"
pass "the host shows the icon; no window is shown at start"

sni_click 1
wait_for 30 window_shown || fail "a left click on the icon did not show the window"
[ "$(xdotool getwindowname "$form")" = Velmora ] ||
    fail "the window's caption is \"$(xdotool getwindowname "$form")\", not \"Velmora\""
pass "a left click on the icon shows the window, captioned \"Velmora\""

click_in "$form" 285 172
wait_for 30 is_unmapped "$form" || fail "\"隐  藏\" did not hide the window"
sni_menu_open
[ "$(sni_menu_items)" = "设置 enabled;停止音乐 disabled;关闭 enabled;" ] ||
    fail "the menu holds: $(sni_menu_items)"
pass "the menu holds \"设置\", \"停止音乐\" disabled, and \"关闭\""
sni_menu_click 2
sleep 1
sni_menu_shown || fail "a click on the disabled \"停止音乐\" closed the menu"
pass "a click on the disabled \"停止音乐\" leaves the menu open"
sni_menu_click 1
wait_for 30 sni_menu_closed || fail "\"设置\" did not close the menu"
wait_for 30 is_mapped "$form" || fail "\"设置\" did not show the window"
pass "\"设置\" shows the hidden window"

sni_menu_open
sni_menu_click 3
expect_exit "\"关闭\""
expect_schedule_kept "$app"
all_passed
