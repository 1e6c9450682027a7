# Sourced through session.sh: an X display with the window manager openbox,
# and what windows look like from outside. Every process started here joins
# `started`; a start that fails ends the script through `fail`.
#
#   display_start          Xvfb on a display of its own choosing (-displayfd),
#                          logging into $scratch; exports DISPLAY
#   desktop_start          the same display with the window manager openbox
#   unused_display         a display number that nothing serves: no socket, no
#                          lock file, no listener
#   windows_of PID [OPTS]  the windows of process PID (xdotool search OPTS)
#   top_windows_of PID     PID's mapped windows other than popups and tray icons
#   popups_of PID          PID's mapped popups (override-redirect windows)
#                          other than tray icons
#   window_named PID NAME  the first of PID's top windows captioned NAME, exactly
#   client_rect WINDOW     "X Y W H" of the window's client area on the screen
#   outer_rect WINDOW      the same with the frame the window manager put around it
#   click_at X Y [OPTS] BUTTON     a click at screen point X Y
#   click_in WINDOW X Y [BUTTON]   a click at client point X Y of WINDOW
#   hex WINDOW             the window's id as xprop and xwininfo print it
#   is_mapped, is_unmapped, is_override, is_iconic (minimised), is_normal
#   (mapped, not minimised), is_active WINDOW
#   active_window          the window that has the focus
#   type_text TEXT         types TEXT, Chinese too, into the focused window
#   close_box BOX SECONDS  activates the message box BOX and closes it with
#                          Return, each step within SECONDS; a box still
#                          shown is given Return again, up to three times

# xdotool types a character that no key gives by binding a spare key to it
# for that one press, and the program may read the press before it has
# learnt of the binding: a Chinese character was dropped now and then. Each
# such character gets a spare key of its own first, and a second later, once
# the program has read the new keyboard map, the text is typed.
type_text() {
    local text=$1 i ch n=0 free bind=()
    local -A bound=()
    mapfile -t free < <(xmodmap -pke | awk 'NF == 3 {print $2}' | sort -rn)
    for ((i = 0; i < ${#text}; i++)); do
        ch=${text:i:1}
        [[ $ch == [[:ascii:]] || -n ${bound[$ch]:-} ]] && continue
        [ "$n" -lt ${#free[@]} ] || fail "no spare key is left for \"$ch\""
        bound[$ch]=${free[n]}
        bind+=(-e "keycode ${free[n]} = $(printf 'U%04X' "'$ch")")
        n=$((n + 1))
    done
    if [ ${#bind[@]} -gt 0 ]; then
        xmodmap "${bind[@]}"
        sleep 1
    fi
    xdotool type --delay 40 "$text"
}

display_start() {
    start_until_ready "$scratch/xvfb.log" 30 _display_answers _xvfb || fail "Xvfb did not start"
}
# The display does not reset when its last client leaves, so that the first
# look at it cannot leave it resetting for the next client.
_xvfb() { exec Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$scratch/display"; }
_display_answers() {
    grep -q '^[0-9]' "$scratch/display" || return 1
    DISPLAY=:$(head -n 1 "$scratch/display")
    export DISPLAY
    has 'name of display' xdpyinfo
}

desktop_start() {
    display_start
    start_until_ready "$scratch/openbox.log" 30 _wm_ready openbox --sm-disable ||
        fail "the virtual display or openbox did not start"
}
_wm_running() { has 'window id' xprop -root _NET_SUPPORTING_WM_CHECK; }
# Openbox names itself on the root window a moment before it maps the
# windows that ask to be mapped, and a window that asks in between is never
# mapped (2 of 30 starts here): it is ready once it has mapped a probe's
# window, each probe given 2 s.
_wm_ready() { _wm_running && _wm_maps_a_window; }
_wm_maps_a_window() {
    local probe mapped=0
    xmessage -geometry +0+0 probe >/dev/null 2>&1 &
    probe=$!
    wait_for 2 _probe_mapped || mapped=1
    kill "$probe" 2>/dev/null || true
    wait "$probe" 2>/dev/null || true
    return "$mapped"
}
_probe_mapped() { [ -n "$(xdotool search --onlyvisible --classname '^xmessage$' 2>/dev/null)" ]; }

unused_display() {
    local n
    for ((n = 3000 + RANDOM % 2000; ; n++)); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] ||
            grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix || {
            echo "$n"
            return
        }
    done
}

# xdotool's own test of the process can also match a window without
# _NET_WM_PID, so it is checked again.
windows_of() {
    local pid=$1 w
    shift
    for w in $(xdotool search "$@" --pid "$pid" 2>/dev/null); do
        [ "$(xprop -id "$w" _NET_WM_PID 2>/dev/null | sed 's/.*= //')" = "$pid" ] && echo "$w"
    done
    return 0
}

# _shown_of PID KIND: PID's mapped windows of KIND (top or popup), its tray
# icons left out.
_shown_of() {
    local icons w
    icons=$(tray_icons_of "$1")
    for w in $(windows_of "$1" --onlyvisible); do
        grep -qx "$w" <<<"$icons" && continue
        if is_override "$w"; then
            [ "$2" = popup ] && echo "$w"
        else
            [ "$2" = top ] && echo "$w"
        fi
    done
    return 0
}
top_windows_of() { _shown_of "$1" top; }
popups_of() { _shown_of "$1" popup; }

window_named() {
    local w
    for w in $(top_windows_of "$1"); do
        if [ "$(xdotool getwindowname "$w")" = "$2" ]; then
            echo "$w"
            return
        fi
    done
}

client_rect() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}

outer_rect() {
    local x y w h l r t b
    read -r x y w h < <(client_rect "$1")
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

click_at() { xdotool mousemove "$1" "$2" click "${@:3}"; }

click_in() {
    local x y w h
    read -r x y w h < <(client_rect "$1")
    click_at $((x + $2)) $((y + $3)) "${4:-1}"
}

hex() { printf '0x%x' "$1"; }
is_mapped() { has 'Map State: IsViewable' xwininfo -id "$1"; }
is_unmapped() { ! is_mapped "$1"; }
is_override() { has 'Override Redirect State: yes' xwininfo -id "$1"; }
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state/ {print $3}'; }
is_iconic() { [ "$(wm_state "$1")" = Iconic ]; }
is_normal() { is_mapped "$1" && [ "$(wm_state "$1")" = Normal ]; }
active_window() { xdotool getactivewindow 2>/dev/null || true; }
is_active() { [ "$(active_window)" = "$1" ]; }
close_box() {
    local attempt
    for attempt in 1 2 3; do
        xdotool windowactivate "$1" 2>/dev/null || true
        wait_for "$2" is_active "$1" || fail "the box could not be activated"
        xdotool key Return
        wait_for "$2" is_unmapped "$1" && return
    done
    fail "the box did not close"
}
