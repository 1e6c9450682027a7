# Sourced through session.sh: a Wayland session, its compositor with an X
# server for X clients (XWayland). Each exports WAYLAND_DISPLAY, DISPLAY (the
# XWayland display) and XDG_SESSION_TYPE=wayland, as a desktop session sets
# them; the caller chooses QT_QPA_PLATFORM.
#
#   weston_start           Weston on its headless back end, which has no input
#                          devices, and its X window manager
#   mutter_start           GNOME's compositor, its window in the session's X
#                          display (display_start first) and its X window
#                          manager; sets XAUTHORITY for its XWayland too

weston_start() {
    start_until_ready "$scratch/weston.out" 30 _weston_ready weston --backend=headless-backend.so \
        --use-pixman --xwayland --idle-time=0 --socket=velmora-wayland --log="$scratch/weston.log" ||
        fail "weston with XWayland did not start"
    _wayland_session velmora-wayland "$(_weston_x_display)"
}
# Weston listens for X clients at once and starts XWayland for the first.
_weston_x_display() { sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$scratch/weston.log"; }
_weston_ready() { _wayland_socket velmora-wayland && [ -n "$(_weston_x_display)" ]; }

mutter_start() {
    start_until_ready "$scratch/mutter.log" 40 _mutter_ready \
        mutter --nested --wayland --wayland-display=velmora-wayland ||
        fail "mutter with XWayland did not start"
    XAUTHORITY=$(_mutter_x_auth)
    export XAUTHORITY
    _wayland_session velmora-wayland "$(_mutter_x_display)"
    wait_for 40 has 'window id' xprop -root _NET_SUPPORTING_WM_CHECK ||
        fail "mutter's X window manager did not start"
}
_mutter_x_display() { sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$scratch/mutter.log"; }
# The X server it starts takes only the clients that hold the cookie it keeps.
_mutter_x_auth() { find "$XDG_RUNTIME_DIR" -maxdepth 1 -name '.mutter-Xwaylandauth.*' -print -quit; }

_mutter_ready() {
    _wayland_socket velmora-wayland && [ -n "$(_mutter_x_display)" ] && [ -n "$(_mutter_x_auth)" ]
}

_wayland_socket() { [ -S "$XDG_RUNTIME_DIR/$1" ]; }
_wayland_session() {
    export WAYLAND_DISPLAY=$1 DISPLAY=$2 XDG_SESSION_TYPE=wayland
}
