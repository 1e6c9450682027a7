#!/usr/bin/env bash
# The program on Wayland itself, on headless Weston with XWayland and the
# toolkit's Wayland plugin installed:
#
#   wayland-native.sh VELMORA BUILD_DIR
#
# With QT_QPA_PLATFORM=wayland set by the user, and with no X display to
# reach, the program runs on Wayland: it shows no X window, keeps running,
# and says in one line on stderr what its window cannot do there.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin wayland-native "$1" "$2" weston
onWayland="velmora: 在 Wayland 上运行，窗口不能保持位置、置顶，也不能自己来到前面 / running on Wayland: the window cannot keep its place, stay on top or come to the front by itself"

# runsOnWayland WHAT: the program just started keeps running once it has said
# where it runs, and has said nothing else.
runsOnWayland() {
    wait_for 40 has "$onWayland" cat "$scratch/velmora.log" || {
        running || fail "$1: the program ended"
        fail "$1: the program did not say that it runs on Wayland"
    }
    sleep 2
    running || fail "$1: the program ended: $(cat "$scratch/velmora.log")"
    [ "$(cat "$scratch/velmora.log")" = "$onWayland" ] || fail "$1: the program said: $(cat "$scratch/velmora.log")"
}

export QT_QPA_PLATFORM=wayland
# Where no journal is, the record's line of the new day would come on
# stderr at midnight: the scenario keeps to one day.
same_day_for 120
start_program 3600 "端到端测试" /tmp/none.wav
runsOnWayland "with the user's QT_QPA_PLATFORM=wayland"
[ -z "$(windows_of "$pid")" ] || fail "with the user's QT_QPA_PLATFORM=wayland the program has an X window"
stop "$pid"
pass "with the user's QT_QPA_PLATFORM=wayland the program runs on Wayland, no X window, one line said"

unset QT_QPA_PLATFORM
DISPLAY=:$(unused_display) launch velmora "$app"
runsOnWayland "with no X display"
stop "$pid"
pass "with no X display to reach the program runs on Wayland, one line said"
expect_schedule_kept "$app"
all_passed
