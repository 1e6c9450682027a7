#!/usr/bin/env bash
# The tray icon and the window, on a virtual X display with the window
# manager openbox and the tray host trayer:
#
#   tray-window.sh VELMORA BUILD_DIR
#
# The program starts hidden with its icon docked. Middle and right clicks on
# the icon do not show the window; the right click opens the tray menu. A
# left click shows the window at its place, above other windows and active.
# A maximise is undone; a minimise request hides the window and a double
# click brings it back once, not minimised; after a move and a resize
# "隐  藏" hides it and a click brings it back where it was. "关闭" ends the
# program while it is hidden, and bs.dat is left as it was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin --bus tray-window "$1" "$2" openbox trayer

start_program 3600 "端到端测试" /tmp/none.wav
pass "the tray icon docks in trayer"
no_window_shown || fail "a window is shown at start"
pass "no window is shown at start"

tray_click 2
tray_menu_open
no_window_shown || fail "a middle or right click showed the window"
pass "a right click opens the tray menu; middle and right clicks show no window"
tray_menu_close

tray_click 1
wait_for 30 window_shown || fail "a left click did not show the window"
read -r x y _ _ < <(outer_rect "$form")
[ "$x $y" = "192 114" ] || fail "the window's outer top-left is ($x,$y), not (192,114)"
read -r _ _ w h < <(client_rect "$form")
[ "$w $h" = "383 446" ] || fail "the client area is ${w}x$h, not 383x446"
wait_for 30 is_active "$form" || fail "the shown window is not active"
pass "a left click shows the window at (192,114), 383x446, active"

xmessage -geometry +150+100 "another program's window" >/dev/null 2>&1 &
other=$!
started+=("$other")
otherWindow() { xdotool search --onlyvisible --classname '^xmessage$' 2>/dev/null | awk 'NR == 1'; }
otherShown() { [ -n "$(otherWindow)" ]; }
wait_for 30 otherShown || fail "another program's window did not show"
xdotool windowactivate "$(otherWindow)"
wait_for 30 is_active "$(otherWindow)" || fail "another program's window did not become active"
stack=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
[[ "$stack" == *"$(hex "$(otherWindow)")"*"$(hex "$form")"* ]] ||
    fail "the window is not kept above another active window"
tray_click 1
wait_for 30 is_active "$form" || fail "a click on the icon did not activate the shown window"
pass "the window stays above others; a click on the icon activates it again"
stop "$other"

designed=$(outer_rect "$form")
# xev logs every change of the window's properties; it listens once it logs
# the change of a marker property.
xev -id "$form" -event property >"$scratch/properties" 2>&1 &
xev=$!
started+=("$xev")
listening() {
    xprop -id "$form" -f _VELMORA_MARK 8s -set _VELMORA_MARK 1
    grep -q _VELMORA_MARK "$scratch/properties"
}
wait_for 30 listening || fail "the window's properties cannot be watched"
read -r x y w h <<<"$designed"
click_at $((x + w / 2)) $((y + 8)) --repeat 2 --delay 80 1
stateChanges() { grep -c '(_NET_WM_STATE)' "$scratch/properties" || true; }
restored() {
    [ "$(stateChanges)" -ge 2 ] && ! has MAXIMIZED xprop -id "$form" _NET_WM_STATE &&
        [ "$(outer_rect "$form")" = "$designed" ]
}
wait_for 30 restored || fail "a double click on the caption left the window maximised or moved"
stop "$xev"
pass "a maximise is undone; the window keeps its place and size"

xdotool windowminimize "$form"
wait_for 30 is_unmapped "$form" || fail "a minimise request did not hide the window"
is_iconic "$form" && fail "the window was left minimised"
pass "a minimise request hides the window"

tray_click --repeat 2 --delay 80 1
wait_for 30 is_normal "$form" || fail "a double click did not bring the window back, not minimised"
[ "$(outer_rect "$form")" = "$designed" ] || fail "the window came back at $(outer_rect "$form")"
[ "$(top_windows_of "$pid" | wc -l)" -eq 1 ] || fail "a double click showed more than one window"
has _NET_WM_STATE_ABOVE xprop -id "$form" _NET_WM_STATE ||
    fail "the window came back without staying on top"
pass "a double click brings the window back once, not minimised, on top, where it was"

xdotool windowmove "$form" 260 180 windowsize "$form" 420 480
moved() {
    [ "$(outer_rect "$form")" != "$designed" ] && [ "$(client_rect "$form" | cut -d' ' -f3-)" = "420 480" ]
}
wait_for 30 moved || fail "the window could not be moved and resized"
before=$(outer_rect "$form")
click_in "$form" 285 172
wait_for 30 is_unmapped "$form" || fail "\"隐  藏\" did not hide the window"
tray_click 1
wait_for 30 is_mapped "$form" || fail "a left click did not show the hidden window"
[ "$(outer_rect "$form")" = "$before" ] || fail "the window came back at $(outer_rect "$form"), not $before"
pass "\"隐  藏\" hides the window; it comes back at its last place and size"

xdotool windowminimize "$form"
wait_for 30 is_unmapped "$form" || fail "a minimise request did not hide the window"
tray_menu_choose 3
expect_exit "\"关闭\" while the window is hidden"
expect_schedule_kept "$app"
all_passed
