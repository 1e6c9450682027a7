#!/usr/bin/env bash
# Drives the built program like a person would, on a virtual X display with
# the window manager openbox, the tray host trayer and a private sound server:
#
#   tray-e2e.sh VELMORA BUILD_DIR
#
# Run 1, before any tray exists: the window is shown at start and a minimise
# request minimises it; once trayer starts the icon docks, a click on it
# brings the window back, and from then on a minimise request hides it.
# Run 2: the program starts hidden with its icon docked; middle and right
# clicks do not show the window, the right click opens the tray menu; a left
# click shows the window at its place, above other windows and active; a
# maximise is undone; a minimise request hides it and a double click brings it
# back once, not minimised; after a move and a resize "隐  藏" hides it and a
# click brings it back where it was; "关闭" ends the program while it is hidden.
# Run 3: an entry falls due, the window comes up with the entry's title and
# its ring tone sounds; "停止音乐" silences it; Alt+F4 ends the program.
# Run 4: with a box open on the window, an entry still falls due and is heard,
# the window takes no click, and "停止音乐" from the tray silences it.
# Run 5: started a few seconds before midnight, the program moves its list to
# the new day and sounds an entry set for just after midnight.
# No run may change bs.dat. A screenshot of the window at the chime is kept
# as BUILD_DIR/e2e/window.png.
set -euo pipefail

# A private session bus, so that nothing starts one of its own for the
# program and leaves it behind.
if [ -z "${VELMORA_E2E_BUS:-}" ]; then
    exec dbus-run-session -- env VELMORA_E2E_BUS=1 bash "$0" "$@"
fi

velmora=$1
build=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$build/e2e
schedule=$build/tools/ScheduleTool
source "$here/../tools/pulse.sh"
source "$here/../tools/wait.sh"
source "$here/../tools/started.sh"
source "$here/../tools/desktop.sh"

scratch=$(mktemp -d /tmp/velmora-e2e.XXXXXX)
cleanup() {
    stop_started
    pulse_stop
    rm -rf "$scratch"
}
trap cleanup EXIT

source "$here/../tools/report.sh"

export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER
mkdir -p "$HOME" "$out" && mkdir -m 700 "$XDG_RUNTIME_DIR"

# --- The desktop, at first without a tray --------------------------------------

desktop_start "$scratch" || fail "the virtual display or openbox did not start"

startTray() { tray_start "$scratch" || fail "trayer did not start"; }

pulse_start "$scratch/sound" || fail "pulseaudio did not start"
export PULSE_RUNTIME_PATH=$PULSE_RUNTIME
# GStreamer's plugin registry is built by its first user; building it here
# keeps that out of the chime.
gst-inspect-1.0 >/dev/null 2>&1 || true

sox -n -r 22050 -c 1 "$scratch/tone.wav" synth 30 sine 440

# --- Looking at the program's windows -------------------------------------------

app=$scratch/app
mkdir -p "$app"
cp "$velmora" "$app/velmora"
pid=

hex() { printf '0x%x' "$1"; }
# The program's windows.
windowsOf() { windows_of "$pid" "$@"; }
isOverride() { has 'Override Redirect State: yes' xwininfo -id "$1"; }
isMapped() { has 'Map State: IsViewable' xwininfo -id "$1"; }
isUnmapped() { ! isMapped "$1"; }
wmState() { xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state/ {print $3}'; }
isIconic() { [ "$(wmState "$1")" = Iconic ]; }
isNormal() { isMapped "$1" && [ "$(wmState "$1")" = Normal ]; }
# The program's window that sits inside the tray panel; `docked` keeps it in
# $icon.
icon=
iconWindow() { tray_icon_of "$pid"; }
docked() {
    icon=$(iconWindow)
    [ -n "$icon" ]
}
# The program's mapped windows other than the icon: ordinary ones or popups.
shownWindows() {
    local kind=$1 w
    for w in $(windowsOf --onlyvisible); do
        [ "$w" = "$icon" ] && continue
        if isOverride "$w"; then
            [ "$kind" = popup ] && echo "$w"
        else
            [ "$kind" = window ] && echo "$w"
        fi
    done
}
noWindowShown() { [ -z "$(shownWindows window)" ]; }
windowShown() { [ -n "$(shownWindows window)" ]; }
popupShown() { [ -n "$(shownWindows popup)" ]; }
noPopupShown() { [ -z "$(shownWindows popup)" ]; }
activeWindow() { xdotool getactivewindow 2>/dev/null || true; }
isActive() { [ "$(activeWindow)" = "$1" ]; }
clickAt() { xdotool mousemove "$1" "$2" click "${@:3}"; }
clickIcon() {
    local x y w h
    read -r x y w h < <(client_rect "$icon")
    clickAt $((x + w / 2)) $((y + h / 2)) "$@"
}
# Opens the tray menu and prints its popup window.
openTrayMenu() {
    clickIcon 3
    wait_for 10 popupShown || fail "the tray menu did not open"
    shownWindows popup | awk 'NR == 1'
}
# Clicks item N (1 to 3, top to bottom) of the open tray menu.
clickMenuItem() {
    local x y w h
    read -r x y w h < <(client_rect "$1")
    clickAt $((x + w / 2)) $((y + h * (2 * $2 - 1) / 6)) 1
}
closeMenu() {
    xdotool key Escape
    wait_for 10 noPopupShown || fail "the tray menu did not close"
}

launch() {
    "$app/velmora" >"$scratch/velmora-$1.log" 2>&1 &
    pid=$!
    icon=
    started+=("$pid")
}
ended() {
    [ ! -e "/proc/$pid" ] || [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = Z ]
}
expectExit() {
    wait_for 15 ended || fail "the program did not end after $1"
    local status=0
    wait "$pid" || status=$?
    forget "$pid"
    [ "$status" -eq 0 ] || fail "the program ended with status $status after $1"
    pass "$1 ends the program"
}
schedule() {
    "$schedule" write "$app/bs.dat" 1 "$1" "端到端测试" "$scratch/tone.wav"
    cp "$app/bs.dat" "$scratch/bs.dat.before"
}
expectScheduleKept() {
    cmp -s "$app/bs.dat" "$scratch/bs.dat.before" || fail "bs.dat changed"
    pass "bs.dat is unchanged"
}

# "停止音乐" is enabled by the tick once it sees the tone playing; a click on
# a disabled item leaves the menu open.
stopFromTheTray() {
    local stopped= attempt
    for attempt in 1 2 3 4 5; do
        clickMenuItem "$(openTrayMenu)" 2
        if wait_for 2 noPopupShown; then
            stopped=yes
            break
        fi
        closeMenu
        sleep 0.5
    done
    [ -n "$stopped" ] || fail "\"停止音乐\" could not be chosen"
    wait_for 10 silent velmora.monitor || fail "\"停止音乐\" did not silence the ring tone"
}
chimeShown() {
    local w
    for w in $(shownWindows window); do
        [ "$(xdotool getwindowname "$w")" = "端到端测试" ] && return 0
    done
    return 1
}

# --- Run 1: no tray at start -----------------------------------------------------

schedule 3600
launch notray
wait_for 20 windowShown || fail "without a tray the window is not shown at start"
form=$(shownWindows window)
read -r x y w h < <(outer_rect "$form")
[ "$x $y" = "192 114" ] || fail "the window's outer top-left is ($x,$y), not (192,114)"
pass "without a tray the window is shown at start, at (192,114)"
xdotool windowminimize "$form"
wait_for 10 isIconic "$form" || fail "without a tray a minimise request does not minimise"
pass "without a tray a minimise request minimises the window"

startTray
wait_for 20 docked || fail "the icon did not dock when the tray host started"
pass "the icon docks once a tray host starts"
clickIcon 1
wait_for 10 isNormal "$form" || fail "a click on the icon did not bring the minimised window back"
pass "a click on the icon brings the minimised window back"
xdotool windowminimize "$form"
wait_for 10 isUnmapped "$form" || fail "with a tray a minimise request does not hide the window"
isIconic "$form" && fail "the window was left minimised"
pass "with a tray a minimise request hides the window"
clickMenuItem "$(openTrayMenu)" 3
expectExit "\"关闭\""
expectScheduleKept

# --- Run 2: the tray icon and the window ---------------------------------------------

schedule 3600
launch tray
wait_for 20 docked || fail "the tray icon did not dock"
pass "the tray icon docks in trayer"
noWindowShown || fail "a window is shown at start"
pass "no window is shown at start"

clickIcon 2
menu=$(openTrayMenu)
noWindowShown || fail "a middle or right click showed the window"
pass "a right click opens the tray menu; middle and right clicks show no window"
closeMenu

clickIcon 1
wait_for 10 windowShown || fail "a left click did not show the window"
form=$(shownWindows window)
read -r x y w h < <(outer_rect "$form")
[ "$x $y" = "192 114" ] || fail "the window's outer top-left is ($x,$y), not (192,114)"
read -r x y w h < <(client_rect "$form")
[ "$w $h" = "383 446" ] || fail "the client area is ${w}x$h, not 383x446"
wait_for 10 isActive "$form" || fail "the shown window is not active"
pass "a left click shows the window at (192,114), 383x446, active"

xmessage -geometry +150+100 "another program's window" >/dev/null 2>&1 &
other=$!
started+=("$other")
otherWindow() { xdotool search --onlyvisible --classname '^xmessage$' 2>/dev/null | awk 'NR == 1'; }
otherShown() { [ -n "$(otherWindow)" ]; }
wait_for 10 otherShown || fail "another program's window did not show"
xdotool windowactivate "$(otherWindow)"
wait_for 10 isActive "$(otherWindow)" || fail "another program's window did not become active"
stack=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
[[ "$stack" == *"$(hex "$(otherWindow)")"*"$(hex "$form")"* ]] ||
    fail "the window is not kept above another active window"
clickIcon 1
wait_for 10 isActive "$form" || fail "a click on the icon did not activate the shown window"
pass "the window stays above others; a click on the icon activates it again"
kill "$other"
wait "$other" 2>/dev/null || true
forget "$other"

designed=$(outer_rect "$form")
# xev logs every change of the window's properties; it listens once it logs
# the change of a marker property.
xev -id "$form" -event property >"$scratch/properties" 2>&1 &
xev=$!
started+=("$xev")
listening() {
    xprop -id "$form" -f _VELMORA_MARK 8s -set _VELMORA_MARK 1
    grep -q _VELMORA_MARK "$scratch/properties"
}
wait_for 10 listening || fail "the window's properties cannot be watched"
read -r x y w h <<<"$designed"
clickAt $((x + w / 2)) $((y + 8)) --repeat 2 --delay 80 1
stateChanges() { grep -c '(_NET_WM_STATE)' "$scratch/properties" || true; }
restored() {
    [ "$(stateChanges)" -ge 2 ] && ! has MAXIMIZED xprop -id "$form" _NET_WM_STATE &&
        [ "$(outer_rect "$form")" = "$designed" ]
}
wait_for 10 restored || fail "a double click on the caption left the window maximised or moved"
kill "$xev"
wait "$xev" 2>/dev/null || true
forget "$xev"
pass "a maximise is undone; the window keeps its place and size"

xdotool windowminimize "$form"
wait_for 10 isUnmapped "$form" || fail "a minimise request did not hide the window"
isIconic "$form" && fail "the window was left minimised"
pass "a minimise request hides the window"

clickIcon --repeat 2 --delay 80 1
wait_for 10 isNormal "$form" || fail "a double click did not bring the window back, not minimised"
[ "$(outer_rect "$form")" = "$designed" ] || fail "the window came back at $(outer_rect "$form")"
[ "$(shownWindows window | wc -l)" -eq 1 ] || fail "a double click showed more than one window"
has _NET_WM_STATE_ABOVE xprop -id "$form" _NET_WM_STATE ||
    fail "the window came back without staying on top"
pass "a double click brings the window back once, not minimised, on top, where it was"

xdotool windowmove "$form" 260 180 windowsize "$form" 420 480
moved() {
    [ "$(outer_rect "$form")" != "$designed" ] && [ "$(client_rect "$form" | cut -d' ' -f3-)" = "420 480" ]
}
wait_for 10 moved || fail "the window could not be moved and resized"
before=$(outer_rect "$form")
read -r x y w h < <(client_rect "$form")
clickAt $((x + 285)) $((y + 172)) 1
wait_for 10 isUnmapped "$form" || fail "\"隐  藏\" did not hide the window"
clickIcon 1
wait_for 10 isMapped "$form" || fail "a left click did not show the hidden window"
[ "$(outer_rect "$form")" = "$before" ] || fail "the window came back at $(outer_rect "$form"), not $before"
pass "\"隐  藏\" hides the window; it comes back at its last place and size"

xdotool windowminimize "$form"
wait_for 10 isUnmapped "$form" || fail "a minimise request did not hide the window"
clickMenuItem "$(openTrayMenu)" 3
expectExit "\"关闭\" while the window is hidden"
expectScheduleKept

# --- Run 3: a chime -------------------------------------------------------------------

# An entry fires once the clock is less than 6 s from its time: 8 s from now
# it fires about 2 s after the start.
schedule 8
launch chime
wait_for 20 docked || fail "the tray icon did not dock"
wait_for 20 chimeShown || fail "the due entry did not bring up the window with its title"
form=$(shownWindows window)
pass "the due entry brings up the window titled with the entry's title"

wait_for 10 loud velmora.monitor || fail "the ring tone is not heard"
pass "the ring tone sounds"

import -window root -crop "$(outer_rect "$form" | awk '{printf "%dx%d+%d+%d", $3, $4, $1, $2}')" \
    +repage "$out/window.png"
pass "screenshot kept as $out/window.png"

stopFromTheTray
isMapped "$form" || fail "\"停止音乐\" hid the window"
pass "\"停止音乐\" silences the ring tone and leaves the window alone"

clickIcon 1
wait_for 10 isActive "$form" || fail "a click on the icon did not activate the window"
xdotool key alt+F4
expectExit "Alt+F4"
expectScheduleKept

# --- Run 4: a chime while a box is open ------------------------------------------------

schedule 20
launch box
wait_for 20 docked || fail "the tray icon did not dock"
clickIcon 1
wait_for 10 windowShown || fail "a left click did not show the window"
form=$(shownWindows window)
wait_for 10 isActive "$form" || fail "the shown window is not active"
read -r x y w h < <(client_rect "$form")
clickAt $((x + 143)) $((y + 172)) 1
boxWindow() {
    local w
    for w in $(shownWindows window); do
        [ "$(xdotool getwindowname "$w")" = "提示" ] && echo "$w"
    done
    return 0
}
boxShown() { [ -n "$(boxWindow)" ]; }
wait_for 10 boxShown || fail "\"保  存\" with empty fields did not open the notice box"
box=$(boxWindow)
pass "\"保  存\" with empty fields opens the notice box"

clickAt $((x + 285)) $((y + 172)) 1
sleep 0.5
isMapped "$form" || fail "the window took a click on \"隐  藏\" while its box was open"
pass "the window takes no click while its box is open"

wait_for 30 chimeShown || fail "no entry fired while the box was open"
wait_for 10 loud velmora.monitor || fail "the ring tone of an entry fired under the box is not heard"
pass "an entry fires and is heard while the box is open"
stopFromTheTray
isMapped "$box" || fail "the box went away"
pass "\"停止音乐\" from the tray silences it while the box stays open"

xdotool windowactivate "$box" 2>/dev/null || true
wait_for 10 isActive "$box" || fail "the box could not be activated"
xdotool key Return
wait_for 10 isUnmapped "$box" || fail "the box did not close"
clickMenuItem "$(openTrayMenu)" 3
expectExit "\"关闭\" after the box"
expectScheduleKept

# --- Run 5: midnight ----------------------------------------------------------------------

# The entry is set for 00:00:05 of the day the program starts, 23:59:50: it
# has passed at the start and falls due only once the list moves to the next
# day.
midnight='@2026-12-16 23:59:50'
faketime -f "$midnight" "$schedule" write "$app/bs.dat" 1 $((15 - 86400)) "端到端测试" "$scratch/tone.wav"
cp "$app/bs.dat" "$scratch/bs.dat.before"
# faketime itself would stay the parent; preloading its library keeps the
# program's own PID.
LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 FAKETIME="$midnight" \
    "$app/velmora" >"$scratch/velmora-midnight.log" 2>&1 &
pid=$!
icon=
started+=("$pid")
wait_for 20 docked || fail "the tray icon did not dock"
noWindowShown || fail "an entry of the past fired at start"
wait_for 30 chimeShown || fail "the entry after midnight did not fire"
wait_for 10 loud velmora.monitor || fail "the ring tone after midnight is not heard"
pass "left running past midnight, the program sounds the next day's entry"
stopFromTheTray
form=$(shownWindows window)
xdotool windowactivate "$form" key alt+F4
expectExit "Alt+F4 after midnight"
expectScheduleKept

echo "$passed passed, 0 failed"
