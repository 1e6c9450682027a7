#!/usr/bin/env bash
# A chime, on a virtual X display with the window manager openbox, the tray
# host trayer and a private sound server:
#
#   tray-chime.sh VELMORA BUILD_DIR
#
# An entry falls due: the window comes up with the entry's title and its
# ring tone sounds; a screenshot of the window is kept as
# BUILD_DIR/e2e/window.png (the README's picture). "停止音乐" in the tray menu
# silences the tone and leaves the window shown; Alt+F4 ends the program, and
# bs.dat is left as it was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin --bus tray-chime "$1" "$2" openbox trayer sound 120
out=$build/e2e
mkdir -p "$out"

# An entry fires once the clock is less than 6 s from its time: 15 s from now
# it fires about 9 s after the start, which leaves a start slowed by a busy
# machine time enough to be ticking.
start_program 15 "端到端测试" "$tone"
wait_for 40 window_titled "端到端测试" ||
    fail "the due entry did not bring up the window with its title; windows shown: $(shown_windows)"
pass "the due entry brings up the window titled with the entry's title"

wait_for 30 loud velmora.monitor || fail "the ring tone is not heard"
pass "the ring tone sounds"

import -window root -crop "$(outer_rect "$form" | awk '{printf "%dx%d+%d+%d", $3, $4, $1, $2}')" \
    +repage "$out/window.png"
pass "screenshot kept as $out/window.png"

tray_stop_music
is_mapped "$form" || fail "\"停止音乐\" hid the window"
pass "\"停止音乐\" silences the ring tone and leaves the window alone"

tray_click 1
wait_for 30 is_active "$form" || fail "a click on the icon did not activate the window"
close_form "Alt+F4"
expect_schedule_kept "$app"
all_passed
