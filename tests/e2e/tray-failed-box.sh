#!/usr/bin/env bash
# A chime whose ring file is missing, on a virtual X display with the window
# manager openbox, the tray host trayer and the accessibility bus:
#
#   tray-failed-box.sh VELMORA BUILD_DIR
#
# The entry of the hidden program falls due and its sound cannot play: the
# window still comes up, panel 1 tells the entry's title and that its ring
# tone cannot play (the caption shows the title only until the next tick),
# and the error box opens above the window. Another program's window is activated, then a click on the icon
# shows the stay-on-top window again: the box stays above it, by the
# stacking order. Return closes the box, "关闭" ends the program, and bs.dat
# is left as it was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin --bus tray-failed-box "$1" "$2" openbox trayer atspi gstreamer

start_program 10 "铃声丢失" "$scratch/missing.wav"
# The box's caption is the program's name.
boxOpen() { box=$(window_named "$pid" velmora) && [ -n "$box" ]; }
wait_for 30 boxOpen || fail "no error box opened for the ring file missing"
mainShown() { main=$(top_windows_of "$pid" | grep -vx "$box" | awk 'NR == 1') && [ -n "$main" ]; }
wait_for 10 mainShown || fail "the window did not come up with the error box"
told() { [ "$(panel 1)" = "铃声丢失  状态:铃声无法播放" ]; }
wait_for 10 told || fail "panel 1 reads \"$(panel 1)\""
pass "the chime that cannot sound shows the window, its title in panel 1, and the error box"

stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'; }
boxAbove() { [[ "$(stacking)" == *"$(hex "$main")"*"$(hex "$box")"* ]]; }
wait_for 10 boxAbove || fail "the box lies under the window: $(stacking)"
pass "the box lies above the window"

xmessage -geometry +150+100 "another program's window" >/dev/null 2>&1 &
started+=("$!")
otherWindow() { xdotool search --onlyvisible --classname '^xmessage$' 2>/dev/null | awk 'NR == 1'; }
otherActive() { [ -n "$(otherWindow)" ] && xdotool windowactivate "$(otherWindow)" 2>/dev/null && is_active "$(otherWindow)"; }
wait_for 10 otherActive || fail "another program's window did not become active"
tray_click 1
programActive() { is_active "$main" || is_active "$box"; }
wait_for 10 programActive || fail "a click on the icon did not bring the program to the front"
boxAbove || fail "once the window is shown again it covers the box: $(stacking)"
pass "a click on the icon shows the window and the box stays above it"

close_box "$box" 10
tray_menu_choose 3
expect_exit "\"关闭\" after the box"
expect_schedule_kept "$app"
all_passed
