#!/usr/bin/env bash
# A player whose answers come late, on a virtual X display with the window
# manager openbox, the tray host trayer and a private sound server:
#
#   tray-slow-player.sh VELMORA BUILD_DIR
#
# An entry falls due and its ring tone sounds. Three times its player
# process is stopped, as a busy machine may hold it back, until the program
# has asked for the position and a little past the next tick, so that the
# position asked for at one tick has not been told by the next (the program
# takes a player for hung only after 2 s). The chime plays on, and the
# window keeps the entry's title as its caption. "停止音乐" silences it,
# "关闭" ends the program, and bs.dat is left as it was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin --bus tray-slow-player "$1" "$2" openbox trayer sound 120

start_program 8 "慢答测试" "$tone"
wait_for 20 window_titled "慢答测试" || fail "the due entry did not bring up the window with its title"
wait_for 10 loud velmora.monitor || fail "the ring tone is not heard"
wait_for 10 playing || fail "no player plays the entry"
# Past its start, which may stand still for a while on a busy machine.
sleep 3
caption=$(xdotool getwindowname "$form")
[ "$caption" = "慢答测试" ] || fail "as the chime got going the caption went back to \"$caption\""
for attempt in 1 2 3; do
    kill -STOP "$player"
    wait_for 10 asked "$player" || fail "the program asked its stopped player nothing"
    # The next tick comes a second after the one that asked.
    sleep 1.2
    kill -CONT "$player"
    sleep 1
    running "$player" || fail "the program took the player for hung and ended it"
    loud velmora.monitor || fail "the ring tone stopped after the player's answer came late"
    caption=$(xdotool getwindowname "$form")
    [ "$caption" = "慢答测试" ] || fail "while the chime plays on the caption went back to \"$caption\""
done
pass "answers that come a tick late leave the chime playing and its title in the caption"

tray_stop_music
tray_menu_choose 3
expect_exit "\"关闭\" after the chime"
expect_schedule_kept "$app"
all_passed
