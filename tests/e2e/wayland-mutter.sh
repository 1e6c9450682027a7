#!/usr/bin/env bash
# A GNOME Wayland session: GNOME's compositor mutter, nested in a virtual X
# display, with XWayland and the toolkit's Wayland plugin installed:
#
#   wayland-mutter.sh VELMORA BUILD_DIR
#
# Where the user has not chosen the toolkit's platform the program runs
# through XWayland, and there its window keeps what Wayland would take from
# it: its frame at (192,114), shown at start since there is no tray; staying
# on top of another program's maximised window that has the focus; and a
# chime that brings it to the front with the focus.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin --bus wayland-mutter "$1" "$2" xvfb mutter sound 30
unset QT_QPA_PLATFORM

# An entry fires once the clock is less than 6 s from its time: 20 s from
# now it fires about 14 s after the start.
start_program 20 "端到端测试" "$tone"
wait_for 40 window_shown || fail "under mutter the program shows no X window"
main=$form
read -r x y _ _ < <(outer_rect "$main")
[ "$x $y" = "192 114" ] || fail "the window's outer top-left is ($x,$y), not (192,114)"
read -r _ _ w h < <(client_rect "$main")
[ "$w $h" = "383 446" ] || fail "the client area is ${w}x$h, not 383x446"
pass "under mutter the window is an X window at (192,114), 383x446"

xmessage -geometry 800x600+0+0 "another program's window" >/dev/null 2>&1 &
started+=($!)
otherWindow() { xdotool search --onlyvisible --classname '^xmessage$' 2>/dev/null | awk 'NR == 1'; }
otherMaximised() { [ -n "$(otherWindow)" ] && has MAXIMIZED_VERT xprop -id "$(otherWindow)" _NET_WM_STATE; }
wait_for 30 otherMaximised || fail "another program's window did not show maximised"
other=$(otherWindow)
xdotool windowactivate "$other"
wait_for 30 is_active "$other" || fail "another program's window did not become active"
stack=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
[[ "$stack" == *"$(hex "$other")"*"$(hex "$main")"* ]] ||
    fail "the window is not kept above another program's maximised window"
has _NET_WM_STATE_ABOVE xprop -id "$main" _NET_WM_STATE || fail "the window does not stay on top"
pass "the window stays on top of another program's maximised window that has the focus"

wait_for 60 window_titled "端到端测试" ||
    fail "the due entry did not give the window its title; windows shown: $(shown_windows)"
wait_for 30 is_active "$main" || fail "the chime did not bring the window to the front with the focus"
stack=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
[[ "$stack" == *"$(hex "$main")" ]] || fail "the chime left the window below another"
wait_for 30 loud velmora.monitor || fail "the ring tone is not heard"
pass "the chime brings the window to the front with the focus, and its ring tone sounds"
stop "$pid"
expect_schedule_kept "$app"
all_passed
