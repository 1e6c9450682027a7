#!/usr/bin/env bash
# A chime under a StatusNotifierItem tray host (tests/tools/sni.sh) on a
# virtual X display, a private session bus and a private sound server:
#
#   sni-chime.sh VELMORA BUILD_DIR
#
# An entry falls due and its ring tone sounds; "停止音乐" in the icon's menu
# is enabled then, and choosing it silences the tone and leaves the window
# shown. "关闭" ends the program, and bs.dat is left as it was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin --bus sni-chime "$1" "$2" xvfb sni sound 30

# An entry fires once the clock is less than 6 s from its time: 15 s from now
# it fires about 9 s after the start, which leaves a start slowed by a busy
# machine time enough to be ticking.
start_program 15 "托盘测试" "$tone"
wait_for 40 window_titled "托盘测试" ||
    fail "the due entry did not bring up the window with its title; windows shown: $(shown_windows)"
wait_for 30 loud velmora.monitor || fail "the ring tone is not heard"
pass "the due entry shows the window and its ring tone sounds"

# The tick enables "停止音乐" once it sees the tone playing.
stopEnabled() { [ "$(sni_menu_items)" = "设置 enabled;停止音乐 enabled;关闭 enabled;" ]; }
wait_for 30 stopEnabled || fail "while the tone plays the menu holds: $(sni_menu_items)"
pass "while the tone plays \"停止音乐\" is enabled"
sni_menu_open
sni_menu_click 2
wait_for 30 sni_menu_closed || fail "\"停止音乐\" could not be chosen"
wait_for 30 silent velmora.monitor || fail "\"停止音乐\" did not silence the ring tone"
is_mapped "$form" || fail "\"停止音乐\" hid the window"
pass "\"停止音乐\" silences the ring tone and leaves the window shown"

sni_menu_open
sni_menu_click 3
expect_exit "\"关闭\" after the chime"
expect_schedule_kept "$app"
all_passed
