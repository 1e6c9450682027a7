#!/usr/bin/env bash
# A chime while a box is open, on a virtual X display with the window manager
# openbox, the tray host trayer and a private sound server:
#
#   tray-box.sh VELMORA BUILD_DIR
#
# "保  存" with empty fields opens the notice box, and the window takes no
# click while it is open. Under the box an entry still falls due and is
# heard, and "停止音乐" from the tray silences it while the box stays open.
# Once the box is closed "关闭" ends the program, and bs.dat is left as it
# was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin --bus tray-box "$1" "$2" openbox trayer sound 120

start_program 20 "端到端测试" "$tone"
tray_click 1
wait_for 30 window_shown || fail "a left click did not show the window"
main=$form
wait_for 30 is_active "$main" || fail "the shown window is not active"
click_in "$main" 143 172
boxShown() { box=$(window_named "$pid" "提示") && [ -n "$box" ]; }
wait_for 30 boxShown || fail "\"保  存\" with empty fields did not open the notice box"
pass "\"保  存\" with empty fields opens the notice box"

click_in "$main" 285 172
sleep 0.5
is_mapped "$main" || fail "the window took a click on \"隐  藏\" while its box was open"
pass "the window takes no click while its box is open"

wait_for 60 window_titled "端到端测试" ||
    fail "no entry fired while the box was open; windows shown: $(shown_windows)"
wait_for 30 loud velmora.monitor || fail "the ring tone of an entry fired under the box is not heard"
pass "an entry fires and is heard while the box is open"
tray_stop_music
is_mapped "$box" || fail "the box went away"
pass "\"停止音乐\" from the tray silences it while the box stays open"

close_box "$box" 30
tray_menu_choose 3
expect_exit "\"关闭\" after the box"
expect_schedule_kept "$app"
all_passed
