#!/usr/bin/env bash
# Runs a command where screen readers would see the program: on a virtual X
# display, inside a private D-Bus session bus with its own accessibility bus,
# and with Qt's accessibility on from the start.
#
#   atspi-session.sh COMMAND [ARGUMENT...]
#
# The command gets DISPLAY, a private HOME and XDG_RUNTIME_DIR, the session
# bus and QT_QPA_PLATFORM=xcb; the script ends with its status.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ -z "${VELMORA_ATSPI_SESSION:-}" ]; then
    unset DBUS_SESSION_BUS_ADDRESS
    exec env VELMORA_ATSPI_SESSION=1 dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@"
fi
unset VELMORA_ATSPI_SESSION
source "$here/../tools/wait.sh"
source "$here/../tools/started.sh"
source "$here/../tools/desktop.sh"

scratch=$(mktemp -d /tmp/velmora-atspi.XXXXXX)
cleanup() {
    stop_started
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "$*" >&2
    local log
    for log in "$scratch"/*.log; do
        [ -s "$log" ] && { echo "== $log" >&2; tail -n 20 "$log" >&2; }
    done
    exit 1
}

export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=C.UTF-8 LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

display_start "$scratch" || fail "Xvfb did not start"

# The launcher owns org.a11y.Bus on the session bus and starts the
# accessibility bus; toolkits ask it for that bus's address.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$scratch/at-spi.log" 2>&1 &
started+=($!)
busReady() {
    has true gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.a11y.Bus
}
wait_for 15 busReady || fail "the accessibility bus did not start"

status=0
"$@" || status=$?
exit "$status"
