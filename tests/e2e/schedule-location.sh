#!/usr/bin/env bash
# Where the schedule lives, on a virtual X display with the window manager
# openbox, run by a user who may not create files beside the program (as
# root, the user nobody; otherwise this user, with the folder closed):
#
#   schedule-location.sh VELMORA BUILD_DIR
#
# Installed in a folder that is not the user's, the program does not create
# the user's data folder at start, and saves into it. A copy in a folder of
# the user's own keeps bs.dat beside itself, whatever the data folder holds.
# One install into /usr/local (cmake --install, staged under a scratch root)
# is shared by root and a second user: root's schedule is root's, beside the
# program in root's folder, and the second user neither sees it nor writes to
# it, but keeps a schedule of their own in their data folder; --help names
# each user's own. Another user's bs.dat beside the program plays no part,
# even one the user may not read; the user's own in a closed folder of their
# own is read there.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin schedule-location "$1" "$2" openbox gstreamer
lesser_user data
system=$(program_copy system)
chmod 555 "$system"
beside=$(program_copy beside)
[ "$(id -u)" -ne 0 ] || chown 65534:65534 "$beside"
# launchAsUser NAME DIR: starts DIR/velmora as that user with its own home,
# runtime and data folder.
launchAsUser() {
    "${asUser[@]}" env HOME="$user/home" XDG_RUNTIME_DIR="$user/runtime" XDG_DATA_HOME="$user/data" \
        "$2/velmora" >"$scratch/$1.log" 2>&1 &
    pid=$!
    started+=("$pid")
}
# entries FILE: the titles and rings of the schedule FILE, one a line.
entries() { "$schedule_tool" list "$1" 2>/dev/null; }
saved() { [ "$(entries "$1")" = "$2" ]; }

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
wait_for 30 saved "$user/data/velmora/bs.dat" "system|/tmp/system.wav" ||
    fail "a system install did not save into the data folder"
[ "$(ls "$system")" = "$(printf 'velmora\nvelmora-player')" ] || fail "a system install wrote beside the program: $(ls "$system")"
box_shown "$form" && fail "the save into the data folder showed a box"
stop "$pid"
pass "a system install saves into the user's data folder"

# Beside a program in a folder of the user's own, the data folder's schedule
# plays no part.
launchAsUser beside "$beside"
wait_for 40 window_shown || fail "a copy in a folder of the user's own did not start"
add_entry "$form" beside /tmp/beside.wav
wait_for 30 saved "$beside/bs.dat" "beside|/tmp/beside.wav" ||
    fail "a copy in a folder of the user's own did not save beside itself"
saved "$user/data/velmora/bs.dat" "system|/tmp/system.wav" || fail "the data folder's schedule changed"
stop "$pid"
pass "a copy in a folder of the user's own keeps bs.dat beside itself"

if [ "$(id -u)" -eq 0 ]; then
    # One install into /usr/local, as `cmake --install` as root makes it.
    DESTDIR=$scratch/stage cmake --install "$build" --prefix /usr/local >"$scratch/install.log" 2>&1 ||
        fail "cmake --install failed"
    shared=$scratch/stage/usr/local/bin
    rootData=$HOME/.local/share/velmora
    named() { "$@" "$shared/velmora" --help | sed -n "s/^The schedule: //p"; }
    [ "$(named env)" = "$shared/bs.dat" ] || fail "root's --help names $(named env)"
    [ "$(named "${asUser[@]}" env HOME="$user/home")" = "$user/home/.local/share/velmora/bs.dat" ] ||
        fail "the second user's --help names $(named "${asUser[@]}" env HOME="$user/home")"
    pass "in /usr/local, --help names root's schedule beside the program and the second user's" \
        "in their data folder"

    launch root-shared "$shared"
    wait_for 40 window_shown || fail "root's start of the /usr/local install did not start"
    add_entry "$form" root /tmp/root.wav
    wait_for 30 saved "$shared/bs.dat" "root|/tmp/root.wav" ||
        fail "root's entry was not saved beside the program in root's folder"
    stop "$pid"
    cp "$shared/bs.dat" "$scratch/root.before"
    pass "root keeps its schedule in its own folder /usr/local/bin"

    # The second user's start reads nothing of root's: it saves one entry
    # into a schedule of its own, and root's is as it was.
    "${asUser[@]}" env HOME="$user/home" XDG_RUNTIME_DIR="$user/runtime" "$shared/velmora" \
        >"$scratch/user-shared.log" 2>&1 &
    pid=$!
    started+=("$pid")
    wait_for 40 window_shown || fail "the second user's start of the /usr/local install did not start"
    sleep 1
    box_shown "$form" && fail "the second user's start showed a box: $(shown_windows)"
    add_entry "$form" second /tmp/second.wav
    userData=$user/home/.local/share/velmora
    wait_for 30 saved "$userData/bs.dat" "second|/tmp/second.wav" ||
        fail "the second user's schedule holds $(entries "$userData/bs.dat" | paste -sd,), not" \
            "their one entry alone"
    box_shown "$form" && fail "the second user's save showed a box: $(shown_windows)"
    stop "$pid"
    cmp -s "$shared/bs.dat" "$scratch/root.before" || fail "root's schedule changed"
    [ ! -e "$rootData" ] || fail "root's data folder was made"
    [ "$(ls "$shared")" = "$(printf 'bs.dat\nvelmora')" ] || fail "/usr/local/bin holds $(ls "$shared")"
    pass "the second user neither sees nor changes root's schedule, and saves into their own"

    # Another user's schedule beside the program that this user may not even
    # read: no start-up box, the data folder's schedule is read.
    chmod 000 "$shared/bs.dat"
    launchAsUser other-held "$shared"
    wait_for 40 window_shown || fail "a start beside another user's bs.dat did not start"
    sleep 1
    box_shown "$form" && fail "another user's bs.dat beside the program gave a box: $(shown_windows)"
    [ "$(xdotool getwindowname "$form")" = Velmora ] || fail "the window is $(xdotool getwindowname "$form")"
    stop "$pid"
    pass "another user's bs.dat beside the program, unreadable to this one, plays no part"
else
    # Without root there is no second user: the runner's own bs.dat in a
    # closed folder of the runner's is read there, and its start-up box says
    # that it could not be.
    chmod 755 "$system"
    : >"$system/bs.dat"
    chmod 000 "$system/bs.dat"
    chmod 555 "$system"
    launchAsUser system-held "$system"
    wait_for 40 window_shown || fail "a closed folder that holds bs.dat did not start"
    [ "$(xdotool getwindowname "$form")" = velmora ] ||
        fail "a closed folder's unreadable bs.dat gave no start-up box"
    stop "$pid"
    pass "a closed folder of the user's own that holds bs.dat keeps it there"
fi
all_passed
