#!/usr/bin/env bash
# Where the schedule lives, on a virtual X display with the window manager
# openbox, run by a user who may not create files beside the program (as
# root, the user nobody; otherwise this user, with the folder closed):
#
#   schedule-location.sh VELMORA BUILD_DIR
#
# Installed in a closed folder, the program does not create the user's data
# folder at start, and saves into it. A copy in a folder its user may write
# keeps bs.dat beside itself, whatever the data folder holds; a closed folder
# that holds a bs.dat keeps using that one.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin schedule-location "$1" "$2" openbox gstreamer
lesser_user data
system=$(program_copy system)
chmod 555 "$system"
beside=$(program_copy beside)
chmod 777 "$beside"
# launchAsUser NAME DIR: starts DIR/velmora as that user with its own home,
# runtime and data folder.
launchAsUser() {
    "${asUser[@]}" env HOME="$user/home" XDG_RUNTIME_DIR="$user/runtime" XDG_DATA_HOME="$user/data" \
        "$2/velmora" >"$scratch/$1.log" 2>&1 &
    pid=$!
    started+=("$pid")
}

launchAsUser system-first "$system"
wait_for 40 window_shown || fail "a system install did not start"
sleep 1
[ ! -e "$user/data/velmora" ] || fail "the start created the data folder"
pass "a system install does not create the data folder at start"
stop "$pid"

"${asUser[@]}" mkdir "$user/data/velmora"
launchAsUser system "$system"
wait_for 40 window_shown || fail "a system install did not start"
add_entry "$form" system /tmp/system.wav
saved() { [ "$(stat -c %s "$user/data/velmora/bs.dat" 2>/dev/null)" = 328 ]; }
wait_for 30 saved || fail "a system install did not save into the data folder"
[ "$(ls "$system")" = "$(printf 'velmora\nvelmora-player')" ] || fail "a system install wrote beside the program: $(ls "$system")"
box_shown "$form" && fail "the save into the data folder showed a box"
stop "$pid"
pass "a system install saves into the user's data folder"

# Beside a program that the user may write next to, the data folder's
# schedule plays no part; a schedule kept in a closed folder is used there.
launchAsUser beside "$beside"
wait_for 40 window_shown || fail "a copy in an open folder did not start"
add_entry "$form" beside /tmp/beside.wav
besideSaved() { [ "$(stat -c %s "$beside/bs.dat" 2>/dev/null)" = 328 ]; }
wait_for 30 besideSaved || fail "a copy in an open folder did not save beside itself"
cmp -s <(head -c 7 "$beside/bs.dat") <(printf '\006beside') || fail "beside: the saved entry is not the one added"
[ "$(stat -c %s "$user/data/velmora/bs.dat")" = 328 ] || fail "the data folder's schedule changed"
stop "$pid"
pass "a copy in a folder its user may write keeps bs.dat beside itself"

# A bs.dat in the closed folder that the user may not open: the program
# reads that one, and its start-up box says it could not.
chmod 755 "$system"
: >"$system/bs.dat"
chmod 000 "$system/bs.dat"
chmod 555 "$system"
launchAsUser system-held "$system"
wait_for 40 window_shown || fail "a closed folder that holds bs.dat did not start"
[ "$(xdotool getwindowname "$form")" = velmora ] ||
    fail "a closed folder's unreadable bs.dat gave no start-up box"
stop "$pid"
pass "a closed folder that holds bs.dat keeps it there"
all_passed
