#!/usr/bin/env bash
# A hidden program that has nothing to do for a while, on a virtual X
# display with the window manager openbox, the tray host trayer and a
# private sound server:
#
#   tray-sleep.sh VELMORA BUILD_DIR
#
# With its one entry 90 s ahead, the program sleeps: over a minute its main
# thread waits for its next event only a few times, where a tick each
# second would have it wait 60 times. (How often its threads are switched
# to at all is printed too: a busy machine adds to that count, a figure for
# the footprint's measurement rather than a test's.) It still fires the
# entry inside its firing window: its player starts less than 6 s before
# the entry's time, or after it (a second more allowed there for the
# player's own start), and the ring tone is heard. "停止音乐" silences it,
# "关闭" ends the program, and bs.dat is left as it was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin --bus tray-sleep "$1" "$2" openbox trayer sound 120

due=$(awk -v t="$(since_boot)" 'BEGIN {print t + 90}')
start_program 90 "睡眠测试" "$tone"
# Its first ticks, and the icon's docking, are done within a few seconds.
sleep 3
before=$(wakeups)
main=$(main_wakeups)
waits=$(main_waits)
sleep 60
later_than "$due" "$(awk -v t="$(since_boot)" 'BEGIN {print t + 6}')" ||
    fail "the minute of sleep reached the entry's firing window"
woken=$(($(wakeups) - before))
mainWoken=$(($(main_wakeups) - main))
mainWaits=$(($(main_waits) - waits))
echo "# in 60 s hidden and idle: $woken context switches, $mainWoken of the main thread, $mainWaits of them its waits"
# Half of what a tick each second would give.
[ "$mainWaits" -lt 30 ] || fail "the hidden, idle program's main thread waited $mainWaits times in 60 s"
no_window_shown || fail "a window came up while the program slept"
pass "hidden, with its entry 90 s ahead, the program sleeps: its main thread waited $mainWaits times in 60 s"

wait_for 30 window_titled "睡眠测试" || fail "after its sleep the program did not fire the entry"
wait_for 10 playing || fail "no player plays the entry"
fired=$(started_since_boot "$player")
early=$(awk -v f="$fired" -v t="$due" 'BEGIN {printf "%.2f", f - t}')
awk -v d="$early" 'BEGIN {exit !(d > -6.1 && d < 7)}' ||
    fail "the entry fired $early s from its time, outside its firing window"
wait_for 10 loud velmora.monitor || fail "the entry is not heard"
pass "the entry fires ${early#-} s $([[ $early == -* ]] && echo before || echo after) its time and is heard"

tray_stop_music
tray_menu_choose 3
expect_exit "\"关闭\" after the chime"
expect_schedule_kept "$app"
all_passed
