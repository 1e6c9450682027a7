#!/usr/bin/env bash
# A Wayland session, on headless Weston with XWayland and the toolkit's
# Wayland plugin installed:
#
#   wayland-xwayland.sh VELMORA BUILD_DIR
#
# Where the user has not chosen the toolkit's platform, the program runs
# through XWayland by itself: its window, shown at start since there is no
# tray, is an X window captioned "Velmora" with a client area of 383 x 446,
# and it says nothing on stderr.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin wayland-xwayland "$1" "$2" weston
unset QT_QPA_PLATFORM

# Where no journal is, the record's line of the new day would come on
# stderr at midnight: the scenario keeps to one day.
same_day_for 120
start_program 3600 "端到端测试" /tmp/none.wav
wait_for 40 window_shown || fail "on a Wayland session the program shows no X window"
[ "$(xdotool getwindowname "$form")" = Velmora ] ||
    fail "the X window is captioned \"$(xdotool getwindowname "$form")\", not \"Velmora\""
read -r _ _ w h < <(client_rect "$form")
[ "$w $h" = "383 446" ] || fail "the client area is ${w}x$h, not 383x446"
pass "on a Wayland session the window is an X window captioned \"Velmora\", 383x446"
[ ! -s "$scratch/velmora.log" ] || fail "through XWayland the program said: $(cat "$scratch/velmora.log")"
pass "through XWayland the program says nothing"
stop "$pid"
expect_schedule_kept "$app"
all_passed
