#!/usr/bin/env bash
# One program per schedule: starts racing on one folder, copies in other
# folders and a linked schedule, on a virtual X display with the window
# manager openbox and the tray host trayer:
#
#   racing-starts.sh VELMORA BUILD_DIR
#
# Five starts racing on one folder leave one program, its window brought up
# and one icon; each of the others waits for that program's answer and ends
# with 0, having printed nothing. A copy in another folder runs beside it; a
# start on a bs.dat linked to the racing folder's brings up that folder's
# program. No start writes anything.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin racing-starts "$1" "$2" openbox trayer gstreamer

schedule "$app" 1 3600 "单例" /tmp/none.wav
racers=()
for i in 1 2 3 4 5; do
    launch "race-$i" "$app"
    racers+=("$pid")
done
runningRacers() {
    local p
    for p in "${racers[@]}"; do
        running "$p" && echo "$p"
    done
    return 0
}
oneLeft() { [ "$(runningRacers | wc -l)" -le 1 ]; }
wait_for 40 oneLeft || true
survivors=$(runningRacers)
[ "$(wc -w <<<"$survivors")" = 1 ] || fail "$(wc -w <<<"$survivors") of five racing starts are running"
winner=$survivors
for i in "${!racers[@]}"; do
    p=${racers[$i]}
    [ "$p" = "$winner" ] && continue
    ended_with "$p" "a racing start"
    [ "$status" = 0 ] || fail "a racing start ended with status $status, not 0"
    log=$scratch/race-$((i + 1)).log
    [ ! -s "$log" ] || fail "a racing start printed: $(cat "$log")"
done
wait_for 40 docked "$winner" || fail "the tray icon of the racing winner did not dock"
wait_for 30 window_shown "$winner" || fail "the racing winner's window was not brought up"
[ "$(tray_icons_of "$winner" | wc -l)" = 1 ] || fail "the racing winner shows more than one icon"
pass "five starts racing on one folder leave one program, its window brought up"

# Copies in other folders run beside it; a bs.dat linked to the racing
# folder's is that folder's schedule.
xdotool windowminimize "$form"
wait_for 30 no_window_shown "$winner" || fail "a minimise request did not hide the window"
other=$(program_copy other)
schedule "$other" 1 3600 "单例" /tmp/none.wav
launch other "$other"
neighbour=$pid
wait_for 40 docked "$neighbour" || fail "a copy in another folder did not run beside the first"
no_window_shown "$winner" || fail "a copy in another folder brought up the first one's window"
running "$winner" || fail "the first program ended"
pass "copies in different folders run side by side"

linked=$(program_copy linked)
ln -s "$app/bs.dat" "$linked/bs.dat"
launch linked "$linked"
ended_with "$pid" "a start on a linked bs.dat"
[ "$status" = 0 ] || fail "a start on a linked bs.dat ended with status $status, not 0"
wait_for 30 window_shown "$winner" || fail "a start on a linked bs.dat did not bring up its holder"
no_window_shown "$neighbour" || fail "a start on a linked bs.dat brought up the wrong program"
pass "a bs.dat linked to another folder's is that folder's schedule"

stop "$neighbour"
stop "$winner"
expect_schedule_kept "$app" "$other"
all_passed
