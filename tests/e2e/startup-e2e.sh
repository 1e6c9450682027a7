#!/usr/bin/env bash
# The program's start-up, run from copies of the built program in scratch
# folders (each keeps the bs.dat beside it) on a virtual X display with the
# window manager openbox and, later, the tray host trayer:
#
#   startup-e2e.sh VELMORA BUILD_DIR
#
# - Without a usable display the program says so in one line and ends with 1.
# - Qt's own command-line options change neither the window's place, size,
#   caption, style nor layout direction.
# - A save over a file-size limit is reported and the program goes on.
# - Run by a user who may not create files beside it, the program keeps its
#   schedule in the user's data folder, and does not create that folder at
#   start; beside it, it keeps the bs.dat that is there.
# - One program per schedule: a second start brings the running program's
#   window up and ends with 0, even without a display; five starts racing
#   leave one program; after a kill -9 the next start runs; copies in
#   different folders run side by side; a bs.dat linked to another folder's
#   is that folder's schedule.
set -euo pipefail

velmora=$1
build=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
schedule=$build/tools/ScheduleTool
source "$here/../tools/wait.sh"
source "$here/../tools/started.sh"
source "$here/../tools/desktop.sh"

scratch=$(mktemp -d /tmp/velmora-startup-e2e.XXXXXX)
cleanup() {
    stop_started
    rm -rf "$scratch"
}
trap cleanup EXIT
# Open to the lesser user of the data folder checks.
chmod 755 "$scratch"

source "$here/../tools/report.sh"

export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER XDG_DATA_HOME
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

# A fresh folder holding a copy of the program; prints the folder.
newCopy() {
    local dir=$scratch/$1
    mkdir -p "$dir"
    cp "$velmora" "$dir/velmora"
    echo "$dir"
}

# --- No display -------------------------------------------------------------------

# A display number that nothing serves: no socket, no lock file, no listener.
unusedDisplay() {
    local n
    for ((n = 3000 + RANDOM % 2000; ; n++)); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] ||
            grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix || {
            echo "$n"
            return
        }
    done
}
dir=$(newCopy nodisplay)
status=0
DISPLAY=:$(unusedDisplay) "$dir/velmora" >"$scratch/nodisplay.out" 2>"$scratch/nodisplay.err" ||
    status=$?
[ "$status" -eq 1 ] || fail "without a display the program ended with status $status, not 1"
[ "$(cat "$scratch/nodisplay.err")" = "velmora: 无法连接到显示器 / cannot connect to a display" ] ||
    fail "without a display the program said: $(cat "$scratch/nodisplay.err")"
[ ! -s "$scratch/nodisplay.out" ] || fail "without a display the program printed to stdout"
pass "without a display: one line that says so, status 1"

# --- The desktop, without a tray --------------------------------------------------

desktop_start "$scratch" || fail "the virtual display or openbox did not start"

# GStreamer's plugin registry is built by its first user; building it here
# keeps that out of the runs below.
gst-inspect-1.0 >/dev/null 2>&1 || true

# --- Looking at the program's windows -------------------------------------------

hex() { printf '0x%x' "$1"; }
isOverride() { has 'Override Redirect State: yes' xwininfo -id "$1"; }
isMapped() { has 'Map State: IsViewable' xwininfo -id "$1"; }
wmState() { xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state/ {print $3}'; }
isNormal() { isMapped "$1" && [ "$(wmState "$1")" = Normal ]; }
panel=
# The icons of process $1 docked in the tray panel.
iconsOf() {
    [ -n "$panel" ] || return 0
    local w tree
    tree=$(xwininfo -tree -id "$panel")
    for w in $(windows_of "$1" --onlyvisible); do
        grep -q "^ *$(hex "$w") " <<<"$tree" && echo "$w"
    done
    return 0
}
docked() { [ -n "$(iconsOf "$1")" ]; }
# The ordinary windows that process $1 shows, its tray icon aside.
shownWindows() {
    local icons w
    icons=$(iconsOf "$1")
    for w in $(windows_of "$1" --onlyvisible); do
        grep -qx "$w" <<<"$icons" && continue
        isOverride "$w" || echo "$w"
    done
    return 0
}
windowShown() { [ -n "$(shownWindows "$1")" ]; }
noWindowShown() { [ -z "$(shownWindows "$1")" ]; }
activeWindow() { xdotool getactivewindow 2>/dev/null || true; }
isActive() { [ "$(activeWindow)" = "$1" ]; }

# launch NAME DIR [ARG...]: starts DIR/velmora in the background; its PID in
# $pid, its output in NAME.log.
pid=
launch() {
    local name=$1 dir=$2
    shift 2
    "$dir/velmora" "$@" >"$scratch/$name.log" 2>&1 &
    pid=$!
    started+=("$pid")
}
running() { [ -e "/proc/$1" ] && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; }
ended() { ! running "$1"; }
# Stops process $1 and forgets it.
stop() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
    forget "$1"
}
# endedWith PID WHAT: waits up to 15 s for process PID, the start WHAT, to
# end by itself; its exit status in $status.
status=
endedWith() {
    wait_for 15 ended "$1" || fail "$2 did not end"
    status=0
    wait "$1" || status=$?
    forget "$1"
}
# windowPicture WINDOW FILE: a picture of the window with its clock (the
# time picker and the status bar both show the time of day) painted over.
windowPicture() {
    local w h
    read -r _ _ w h < <(client_rect "$1")
    import -window "$1" ppm:- |
        convert ppm:- -fill black -draw "rectangle 94,55 241,79" \
            -draw "rectangle 0,$((h - 24)) $w,$h" "ppm:$2"
}
# Whether two pictures are the same, pixel for pixel.
samePicture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
# stablePicture WINDOW FILE: a picture of the window once it has been painted,
# the same twice in a row.
stablePicture() {
    windowPicture "$1" "$2.before"
    sleep 0.3
    windowPicture "$1" "$2"
    samePicture "$2.before" "$2"
}

# --- Qt's own command-line options -------------------------------------------------

dir=$(newCopy options)
# look NAME [ARG...]: starts the program with the arguments and keeps its
# window's caption, outer and client rectangles in $caption, $outer and
# $client; the window in $form, the process in $pid.
look() {
    local name=$1
    shift
    launch "$name" "$dir" "$@"
    wait_for 20 windowShown "$pid" || fail "the window of \"velmora $*\" is not shown at start"
    form=$(shownWindows "$pid")
    caption=$(xdotool getwindowname "$form")
    outer=$(outer_rect "$form")
    client=$(client_rect "$form" | cut -d' ' -f3-)
}
# The toolkit's messages while it connects are held back until it has, and
# then given as usual.
QT_LOGGING_RULES=qt.qpa.plugin.debug=true look plain
wait_for 10 stablePicture "$form" "$scratch/plain.ppm" || fail "the window was not painted"
stop "$pid"
grep -q '^qt.qpa.plugin: Attempting to load Qt platform plugin "xcb"' "$scratch/plain.log" ||
    fail "the toolkit's messages from its start are lost"
[ "$caption" = Velmora ] || fail "the caption is \"$caption\", not Velmora"
[ "${outer% * *}" = "192 114" ] || fail "the window's outer top-left is (${outer% * *}), not (192 114)"
[ "$client" = "383 446" ] || fail "the client area is $client, not 383 446"
pass "the window as designed; the toolkit's messages from its start are kept"
looksPlain() {
    windowPicture "$form" "$scratch/options.ppm"
    samePicture "$scratch/plain.ppm" "$scratch/options.ppm"
}
# Fusion is the style the program has anyway; "windows" and a style sheet
# would show.
echo '* { background: red; color: yellow; }' >"$scratch/red.qss"
for args in "-qwindowgeometry 300x200+10+20 -qwindowtitle X -style fusion -reverse" \
    "-style windows -stylesheet $scratch/red.qss"; do
    # shellcheck disable=SC2086 # the options are words
    look options $args
    [ "$caption" = Velmora ] || fail "with $args the caption is \"$caption\""
    [ "${outer% * *}" = "192 114" ] || fail "with $args the window's outer top-left is (${outer% * *})"
    [ "$client" = "383 446" ] || fail "with $args the client area is $client"
    wait_for 10 looksPlain || fail "with $args the window looks different: $(compare -metric AE \
        "$scratch/plain.ppm" "$scratch/options.ppm" null: 2>&1) pixels"
    stop "$pid"
    pass "velmora $args: the window's place, size, caption, style and direction are as designed"
done

# --- A save over a file-size limit ----------------------------------------------------

# Types a title and a ring into the editor of window $1, moves the time an
# hour away from the moment of start-up that the time picker shows (an entry
# due now would fire at once), and presses "保  存".
addEntry() {
    local step=Up
    [ "$(date +%-H)" -lt 12 ] || step=Down
    xdotool mousemove --window "$1" 150 25 click 1
    xdotool type --delay 20 "$2"
    xdotool mousemove --window "$1" 104 67 click 1
    xdotool key "$step"
    xdotool mousemove --window "$1" 150 109 click 1
    xdotool type --delay 20 "$3"
    xdotool mousemove --window "$1" 143 172 click 1
}
# Process $1 shows a window besides the main window $2: a box.
boxShown() {
    local w
    for w in $(shownWindows "$1"); do
        [ "$w" != "$2" ] && return 0
    done
    return 1
}

dir=$(newCopy limited)
# 150 entries fill 49200 bytes; one more does not fit under 48 KiB.
"$schedule" write "$dir/bs.dat" 150 3600 "限额" /tmp/none.wav
cp "$dir/bs.dat" "$scratch/limited.before"
(
    ulimit -f 48
    exec "$dir/velmora"
) >"$scratch/limited.log" 2>&1 &
pid=$!
started+=("$pid")
wait_for 20 windowShown "$pid" || fail "under a file-size limit the window is not shown"
form=$(shownWindows "$pid")
addEntry "$form" over /tmp/over.wav
wait_for 10 boxShown "$pid" "$form" || {
    running "$pid" || fail "a save over the file-size limit ended the program"
    fail "a save over the file-size limit showed no box"
}
running "$pid" || fail "a save over the file-size limit ended the program"
cmp -s "$dir/bs.dat" "$scratch/limited.before" || fail "the failed save changed bs.dat"
[ "$(ls "$dir")" = "$(printf 'bs.dat\nvelmora')" ] || fail "the failed save left $(ls "$dir")"
stop "$pid"
pass "a save over a file-size limit is reported; the program goes on, bs.dat is kept"

# --- Where the schedule lives -----------------------------------------------------------

# The runs as a user who may not create files beside the program: as root,
# the user nobody; otherwise this user, with the folder closed.
user=$scratch/user
mkdir -p "$user/home" "$user/runtime" "$user/data"
chmod 700 "$user/runtime"
asUser=()
if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$user"
    asUser=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
system=$(newCopy system)
chmod 555 "$system"
beside=$(newCopy beside)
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
wait_for 20 windowShown "$pid" || fail "a system install did not start"
form=$(shownWindows "$pid")
sleep 1
[ ! -e "$user/data/velmora" ] || fail "the start created the data folder"
pass "a system install does not create the data folder at start"
stop "$pid"

"${asUser[@]}" mkdir "$user/data/velmora"
launchAsUser system "$system"
wait_for 20 windowShown "$pid" || fail "a system install did not start"
form=$(shownWindows "$pid")
addEntry "$form" system /tmp/system.wav
saved() { [ "$(stat -c %s "$user/data/velmora/bs.dat" 2>/dev/null)" = 328 ]; }
wait_for 10 saved || fail "a system install did not save into the data folder"
[ "$(ls "$system")" = velmora ] || fail "a system install wrote beside the program: $(ls "$system")"
boxShown "$pid" "$form" && { import -window "$form" /tmp/velmora-sc-exp/form.png; fail "the save into the data folder showed a box"; }
stop "$pid"
pass "a system install saves into the user's data folder"

# Beside a program that the user may write next to, the data folder's
# schedule plays no part; a schedule kept in a closed folder is used there.
launchAsUser beside "$beside"
wait_for 20 windowShown "$pid" || fail "a copy in an open folder did not start"
form=$(shownWindows "$pid")
addEntry "$form" beside /tmp/beside.wav
besideSaved() { [ "$(stat -c %s "$beside/bs.dat" 2>/dev/null)" = 328 ]; }
wait_for 10 besideSaved || fail "a copy in an open folder did not save beside itself"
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
wait_for 20 windowShown "$pid" || fail "a closed folder that holds bs.dat did not start"
box=$(shownWindows "$pid")
[ "$(xdotool getwindowname "$box")" = velmora ] ||
    fail "a closed folder's unreadable bs.dat gave no start-up box"
stop "$pid"
pass "a closed folder that holds bs.dat keeps it there"

# --- One program per schedule ----------------------------------------------------------

tray_start "$scratch" || fail "trayer did not start"
panel=$TRAY_PANEL

# A schedule due in an hour, and a copy of it to compare with.
schedule() {
    "$schedule" write "$1/bs.dat" 1 3600 "单例" /tmp/none.wav
    cp "$1/bs.dat" "$scratch/$(basename "$1").before"
}
expectScheduleKept() {
    cmp -s "$1/bs.dat" "$scratch/$(basename "$1").before" || fail "$1/bs.dat changed"
    [ "$(ls "$1")" = "$(printf 'bs.dat\nvelmora')" ] || fail "$1 holds $(ls "$1")"
}

one=$(newCopy one)
schedule "$one"
launch one "$one"
first=$pid
wait_for 20 docked "$first" || fail "the tray icon did not dock"
noWindowShown "$first" || fail "with a tray the window is shown at start"
(
    unset DISPLAY
    exec "$one/velmora"
) >"$scratch/second.log" 2>&1 &
second=$!
started+=("$second")
endedWith "$second" "a second start"
[ "$status" = 0 ] || fail "a second start ended with status $status, not 0"
[ ! -s "$scratch/second.log" ] || fail "a second start printed: $(cat "$scratch/second.log")"
wait_for 10 windowShown "$first" || fail "a second start did not bring up the running window"
form=$(shownWindows "$first")
read -r x y _ _ < <(outer_rect "$form")
[ "$x $y" = "192 114" ] || fail "the window came up at ($x,$y), not (192,114)"
wait_for 10 isActive "$form" || fail "the window brought up is not active"
pass "a second start, without a display, brings up the running window and ends with 0"

xdotool windowminimize "$form"
wait_for 10 noWindowShown "$first" || fail "a minimise request did not hide the window"
launch again "$one"
endedWith "$pid" "a start with the window hidden"
[ "$status" = 0 ] || fail "a start with the window hidden ended with status $status"
wait_for 10 isNormal "$form" || fail "a start did not bring back the hidden window"
[ "$(iconsOf "$first" | wc -l)" = 1 ] || fail "the running program shows more than one icon"
pass "a start brings back the window hidden by a minimise"

kill -9 "$first"
wait "$first" 2>/dev/null || true
forget "$first"
launch after-kill "$one"
first=$pid
wait_for 20 docked "$first" || fail "after a kill -9 the next start did not run"
launch after-kill-second "$one"
endedWith "$pid" "a second start after a kill -9"
[ "$status" = 0 ] || fail "after a kill -9 a second start ended with status $status"
wait_for 10 windowShown "$first" || fail "after a kill -9 a second start did not bring up the window"
stop "$first"
expectScheduleKept "$one"
pass "after a kill -9 the next start runs and serves the schedule"

race=$(newCopy race)
schedule "$race"
racers=()
for i in 1 2 3 4 5; do
    launch "race-$i" "$race"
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
wait_for 20 oneLeft || true
survivors=$(runningRacers)
[ "$(wc -w <<<"$survivors")" = 1 ] || fail "$(wc -w <<<"$survivors") of five racing starts are running"
winner=$survivors
for p in "${racers[@]}"; do
    [ "$p" = "$winner" ] && continue
    endedWith "$p" "a racing start"
    [ "$status" = 0 ] || fail "a racing start ended with status $status, not 0"
done
wait_for 20 docked "$winner" || fail "the tray icon of the racing winner did not dock"
wait_for 10 windowShown "$winner" || fail "the racing winner's window was not brought up"
[ "$(iconsOf "$winner" | wc -l)" = 1 ] || fail "the racing winner shows more than one icon"
pass "five starts racing on one folder leave one program, its window brought up"

# Copies in other folders run beside it; a bs.dat linked to the racing
# folder's is that folder's schedule.
xdotool windowminimize "$(shownWindows "$winner")"
wait_for 10 noWindowShown "$winner" || fail "a minimise request did not hide the window"
other=$(newCopy other)
schedule "$other"
launch other "$other"
neighbour=$pid
wait_for 20 docked "$neighbour" || fail "a copy in another folder did not run beside the first"
noWindowShown "$winner" || fail "a copy in another folder brought up the first one's window"
running "$winner" || fail "the first program ended"
pass "copies in different folders run side by side"

linked=$(newCopy linked)
ln -s "$race/bs.dat" "$linked/bs.dat"
launch linked "$linked"
endedWith "$pid" "a start on a linked bs.dat"
[ "$status" = 0 ] || fail "a start on a linked bs.dat ended with status $status, not 0"
wait_for 10 windowShown "$winner" || fail "a start on a linked bs.dat did not bring up its holder"
noWindowShown "$neighbour" || fail "a start on a linked bs.dat brought up the wrong program"
pass "a bs.dat linked to another folder's is that folder's schedule"

stop "$neighbour"
stop "$winner"
expectScheduleKept "$race"
expectScheduleKept "$other"
pass "no start wrote anything"

echo "$passed passed, 0 failed"
