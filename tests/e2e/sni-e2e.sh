#!/usr/bin/env bash
# The built program in a StatusNotifierItem tray, as KDE Plasma and GNOME's
# AppIndicator extension show tray icons: Debian's gtk-sni-tray-standalone
# with its own watcher on a virtual X display, a private session bus and a
# private sound server, driven by simulated mouse input.
#
#   sni-e2e.sh VELMORA BUILD_DIR
#
# Run 1: the icon registers with the watcher, titled "Velmora" without a
# tooltip, and no window is shown; a left click on the icon shows the window;
# "隐  藏" hides it and "设置" in the icon's menu brings it back. The menu
# holds "设置", "停止音乐" and "关闭", "停止音乐" disabled while nothing
# plays, so that a click on it leaves the menu open; "关闭" ends the program.
# Run 2: an entry falls due and its ring tone sounds; "停止音乐" is enabled
# then, and choosing it silences the tone and leaves the window shown.
# Neither run may change bs.dat.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ -z "${VELMORA_IN_SESSION_BUS:-}" ]; then
    unset DBUS_SESSION_BUS_ADDRESS
    exec env VELMORA_IN_SESSION_BUS=1 dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@"
fi
velmora=$1
build=$2
schedule=$build/tools/ScheduleTool
source "$here/../tools/pulse.sh"
source "$here/../tools/wait.sh"
source "$here/../tools/started.sh"
source "$here/../tools/desktop.sh"

scratch=$(mktemp -d /tmp/velmora-sni-e2e.XXXXXX)
cleanup() {
    stop_started
    pulse_stop
    rm -rf "$scratch"
}
trap cleanup EXIT

source "$here/../tools/report.sh"

# The host's toolkit would start the accessibility bus on first use; nothing
# here needs it.
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime NO_AT_BRIDGE=1
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

# --- The desktop: a display, the tray host and a sound server ------------------------

display_start "$scratch" || fail "Xvfb did not start"

onBus() {
    has true gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1"
}
hostWindows() { xdotool search --onlyvisible --classname '^gtk-sni-tray-standalone$' 2>/dev/null; }
isOverride() { has 'Override Redirect State: yes' xwininfo -id "$1"; }
bar=
barShown() {
    local w
    for w in $(hostWindows); do
        isOverride "$w" || bar=$w
    done
    [ -n "$bar" ]
}
# The host now and then ends at its own start, its first call to the watcher
# it has just put on the bus answered "UnknownObject"; a host that has ended
# that way is started again, up to three times.
hostEnded() { [ ! -e "/proc/$host" ] || [ "$(awk '{print $3}' "/proc/$host/stat" 2>/dev/null)" = Z ]; }
watcherOrEnd() { onBus org.kde.StatusNotifierWatcher || hostEnded; }
for attempt in 1 2 3; do
    gtk-sni-tray-standalone --top --size 48 --watcher >>"$scratch/host.log" 2>&1 &
    host=$!
    started+=("$host")
    wait_for 20 watcherOrEnd || break
    onBus org.kde.StatusNotifierWatcher && break
    wait "$host" 2>/dev/null || true
    forget "$host"
done
onBus org.kde.StatusNotifierWatcher || fail "the tray host's watcher did not start"
wait_for 20 barShown || fail "the tray host's bar did not show"

pulse_start "$scratch/sound" || fail "pulseaudio did not start"
export PULSE_RUNTIME_PATH=$PULSE_RUNTIME
gst-inspect-1.0 >/dev/null 2>&1 || true
sox -n -r 22050 -c 1 "$scratch/tone.wav" synth 30 sine 440

# --- Looking at the program ------------------------------------------------------------

app=$scratch/app
mkdir -p "$app"
cp "$velmora" "$app/velmora"
pid=
item=

sniItem() { /usr/bin/python3 "$here/sni-item.py" "$@"; }
registered() { item=$(sniItem item "$pid" 2>/dev/null); }

# "X Y W H" of a window's client area on the screen.
clientRect() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}
clickAt() { xdotool mousemove "$1" "$2" click "${@:3}"; }
# The host draws the icons inside its bar: the icon is where the bar's
# picture differs from its background.
iconRect() {
    local x y w h box
    read -r x y w h < <(clientRect "$bar")
    box=$(import -window "$bar" png:- | convert - -trim -format '%w %h %X %Y' info:)
    read -r bw bh bx by <<<"$box"
    echo "$((x + bx)) $((y + by)) $bw $bh"
}
iconDrawn() {
    local x y w h
    read -r x y w h < <(iconRect)
    [ "$w" -ge 16 ] && [ "$h" -ge 16 ]
}
clickIcon() {
    local x y w h
    read -r x y w h < <(iconRect)
    clickAt $((x + w / 2)) $((y + h / 2)) "$@"
}

windowShown() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [ "$(xprop -id "$w" _NET_WM_PID 2>/dev/null | sed 's/.*= //')" = "$pid" ] || continue
        isOverride "$w" || {
            form=$w
            return 0
        }
    done
    return 1
}
noWindowShown() { ! windowShown; }
isMapped() { has 'Map State: IsViewable' xwininfo -id "$1"; }
isUnmapped() { ! isMapped "$1"; }

# The host's menu for the icon: a popup window of the host's below the bar.
menu=
menuShown() {
    local w
    menu=
    for w in $(hostWindows); do
        isOverride "$w" && menu=$w
    done
    [ -n "$menu" ]
}
menuClosed() { ! menuShown; }
openMenu() {
    clickIcon 3
    wait_for 10 menuShown || fail "a right click on the icon did not open its menu"
}
# Clicks item N (1 to 3, top to bottom) of the open menu; the menu has a
# small margin above and below its items.
clickMenuItem() {
    local x y w h
    read -r x y w h < <(clientRect "$menu")
    clickAt $((x + w / 2)) $((y + 4 + (h - 8) * (2 * $1 - 1) / 6)) 1
}
closeMenu() {
    xdotool key Escape
    wait_for 10 menuClosed || fail "the menu did not close"
}
menuItems() { sniItem menu "$item" | tr '\t\n' ' ;'; }

launch() {
    "$app/velmora" >"$scratch/velmora-$1.log" 2>&1 &
    pid=$!
    started+=("$pid")
    wait_for 20 registered || fail "the icon did not register with the watcher"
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
    "$schedule" write "$app/bs.dat" 1 "$1" "托盘测试" "$scratch/tone.wav"
    cp "$app/bs.dat" "$scratch/bs.dat.before"
}
expectScheduleKept() {
    cmp -s "$app/bs.dat" "$scratch/bs.dat.before" || fail "bs.dat changed"
    pass "bs.dat is unchanged"
}

# --- Run 1: the icon, its menu and the window ----------------------------------------------

schedule 3600
launch icon
pass "the icon registers with the watcher"
title=$(sniItem title "$item")
[ "$title" = Velmora ] || fail "the icon's title is \"$title\", not \"Velmora\""
tooltip=$(sniItem tooltip "$item" | tr '\n' '|')
[ "$tooltip" = "|0|||" ] || fail "the icon has a tooltip: $tooltip"
pass "the icon is titled \"Velmora\" and has no tooltip"
wait_for 10 iconDrawn || fail "the host did not draw the icon"
noWindowShown || fail "a window is shown at start"
pass "the host shows the icon; no window is shown at start"

clickIcon 1
wait_for 10 windowShown || fail "a left click on the icon did not show the window"
[ "$(xdotool getwindowname "$form")" = Velmora ] ||
    fail "the window's caption is \"$(xdotool getwindowname "$form")\", not \"Velmora\""
pass "a left click on the icon shows the window, captioned \"Velmora\""

read -r x y w h < <(clientRect "$form")
clickAt $((x + 285)) $((y + 172)) 1
wait_for 10 isUnmapped "$form" || fail "\"隐  藏\" did not hide the window"
openMenu
[ "$(menuItems)" = "设置 enabled;停止音乐 disabled;关闭 enabled;" ] ||
    fail "the menu holds: $(menuItems)"
pass "the menu holds \"设置\", \"停止音乐\" disabled, and \"关闭\""
clickMenuItem 2
sleep 1
menuShown || fail "a click on the disabled \"停止音乐\" closed the menu"
pass "a click on the disabled \"停止音乐\" leaves the menu open"
clickMenuItem 1
wait_for 10 menuClosed || fail "\"设置\" did not close the menu"
wait_for 10 isMapped "$form" || fail "\"设置\" did not show the window"
pass "\"设置\" shows the hidden window"

openMenu
clickMenuItem 3
expectExit "\"关闭\""
expectScheduleKept

# --- Run 2: a chime, and "停止音乐" ----------------------------------------------------------

# An entry fires once the clock is less than 6 s from its time: 8 s from now
# it fires about 2 s after the start.
schedule 8
launch chime
chimeShown() { windowShown && [ "$(xdotool getwindowname "$form")" = "托盘测试" ]; }
wait_for 20 chimeShown || fail "the due entry did not bring up the window with its title"
wait_for 10 loud velmora.monitor || fail "the ring tone is not heard"
pass "the due entry shows the window and its ring tone sounds"

# The tick enables "停止音乐" once it sees the tone playing.
stopEnabled() { [ "$(menuItems)" = "设置 enabled;停止音乐 enabled;关闭 enabled;" ]; }
wait_for 10 stopEnabled || fail "while the tone plays the menu holds: $(menuItems)"
pass "while the tone plays \"停止音乐\" is enabled"
openMenu
clickMenuItem 2
wait_for 10 menuClosed || fail "\"停止音乐\" could not be chosen"
wait_for 10 silent velmora.monitor || fail "\"停止音乐\" did not silence the ring tone"
isMapped "$form" || fail "\"停止音乐\" hid the window"
pass "\"停止音乐\" silences the ring tone and leaves the window shown"

openMenu
clickMenuItem 3
expectExit "\"关闭\" after the chime"
expectScheduleKept

echo "$passed passed, 0 failed"
