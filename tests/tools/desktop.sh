# Sourced by the scripts that drive the program on a virtual desktop, after
# wait.sh and started.sh: an X display with the window manager openbox and
# the tray host trayer, and what the program's windows and its sound look
# like from outside. Every process started here joins `started`.
#
#   display_start DIR      Xvfb on a display of its own choosing (-displayfd),
#                          logging into DIR; exports DISPLAY
#   desktop_start DIR      the same display with the window manager openbox
#   tray_start DIR         trayer at the top left; sets TRAY_PANEL
#   windows_of PID [OPTS]  the windows of process PID (xdotool search OPTS)
#   tray_icon_of PID       PID's window docked in the tray panel, if any
#   top_windows_of PID     PID's mapped windows other than popups and the
#                          tray icon
#   client_rect WINDOW     "X Y W H" of the window's client area on the screen
#   outer_rect WINDOW      the same with the frame the window manager put around it
#   click_in WINDOW X Y [BUTTON]   a click at client point X Y of WINDOW
#   peak_level MONITOR     peak level in dB ("-inf" for silence) that the
#                          sound server's MONITOR source records over 1.2 s,
#                          leaving out the first 0.4 s
#   loud MONITOR           whether that peak lies above -20 dB
#   silent MONITOR         whether it lies below -60 dB

display_start() {
    local dir=$1
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" \
        >"$dir/xvfb.log" 2>&1 &
    started+=($!)
    wait_for 15 grep -q '^[0-9]' "$dir/display" || return 1
    export DISPLAY=:$(head -n 1 "$dir/display")
}

desktop_start() {
    local dir=$1
    display_start "$dir" || return 1
    openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    started+=($!)
    wait_for 15 has 'window id' xprop -root _NET_SUPPORTING_WM_CHECK
}

TRAY_PANEL=
# A trayer that is not ready after 15 s (seen once, on a loaded machine, with
# nothing in its log) is stopped and started again, up to three times.
tray_start() {
    local attempt host
    for attempt in 1 2 3; do
        trayer --edge top --align left --widthtype pixel --width 200 --height 32 \
            --transparent false >>"$1/trayer.log" 2>&1 &
        host=$!
        started+=("$host")
        if wait_for 15 _tray_ready; then
            TRAY_PANEL=$(_tray_panel)
            return 0
        fi
        kill "$host" 2>/dev/null || true
        wait "$host" 2>/dev/null || true
        forget "$host"
    done
    return 1
}
_tray_panel() { xdotool search --onlyvisible --classname '^panel$' 2>/dev/null | awk 'NR == 1'; }
# The tray manager's own window (no class, off screen) holds the tray
# selection; the panel is mapped after it.
_tray_ready() {
    [ -n "$(_tray_panel)" ] && has '"trayer": ()  10x10+-100+-100' xwininfo -root -tree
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

tray_icon_of() {
    [ -n "$TRAY_PANEL" ] || return 0
    local w tree
    tree=$(xwininfo -tree -id "$TRAY_PANEL")
    for w in $(windows_of "$1" --onlyvisible); do
        if grep -q "^ *$(printf '0x%x' "$w") " <<<"$tree"; then
            echo "$w"
            return
        fi
    done
}

top_windows_of() {
    local icon w
    icon=$(tray_icon_of "$1")
    for w in $(windows_of "$1" --onlyvisible); do
        [ "$w" = "$icon" ] && continue
        has 'Override Redirect State: yes' xwininfo -id "$w" || echo "$w"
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

click_in() {
    local x y w h
    read -r x y w h < <(client_rect "$1")
    xdotool mousemove $((x + $2)) $((y + $3)) click "${4:-1}"
}

peak_level() {
    local raw
    raw=$(mktemp)
    timeout 10 bash -c "parec -d '$1' --format=s16le --rate=22050 --channels=1 \
        --raw 2>/dev/null | head -c 52920 >'$raw'" || true
    sox -t raw -r 22050 -e signed -b 16 -c 1 "$raw" -n trim 0.4 stats 2>&1 |
        awk '/Pk lev dB/ {print $4}'
    rm -f "$raw"
}

loud() {
    local pk
    pk=$(peak_level "$1")
    [ -n "$pk" ] && [ "$pk" != -inf ] && [ "${pk%.*}" -gt -20 ]
}

silent() {
    local pk
    pk=$(peak_level "$1")
    [ "$pk" = -inf ] || { [ -n "$pk" ] && [ "${pk%.*}" -lt -60 ]; }
}
