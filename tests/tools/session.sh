# Sourced first by every script that runs the program on a desktop of its
# own: the end-to-end scenarios, the package test, the screen reader's
# session and the footprint measurement. It brings in the other tools of
# this folder:
#
#   wait.sh      waits and output tests          report.sh   pass and fail
#   started.sh   the processes to stop           desktop.sh  X display, windows
#   tray.sh      the tray host trayer            sni.sh      a StatusNotifierItem host
#   sound.sh     a private sound server          program.sh  the program's runs
#   atspi.sh     the accessibility bus           wayland.sh  Wayland compositors
#   notices.sh   notification servers            clock.sh    a faked wall clock
#   journal.sh   a journald of the session's own
#
#   session_begin [--journal] [--bus] NAME [ARG...]
#       A scratch folder /tmp/velmora-NAME.XXXXXX in $scratch; at exit the
#       processes in `started` and the sound server are stopped and the
#       folder is removed, unless the script failed and VELMORA_KEEP_FAILED
#       is set: then it is kept, for its logs, and its path is printed. The
#       session gets a private HOME and XDG_RUNTIME_DIR, the toolkit on X
#       (QT_QPA_PLATFORM=xcb), UTF-8, and nothing of the caller's desktop
#       session. With --bus the calling script first runs again, with
#       ARG..., on a private session bus of its own, so that nothing starts
#       one for the program and leaves it behind; without it there is no
#       session bus. With --journal the script first runs again in a mount
#       namespace of its own, and a systemd-journald of the session's own
#       serves it (journal.sh) once the folder is made.
#   on_bus NAME
#       whether NAME has an owner on the session bus
#   scenario_begin [--journal] [--bus] NAME VELMORA BUILD_DIR [PART...]
#       The same for an end-to-end scenario, called as SCENARIO VELMORA
#       BUILD_DIR: sets $velmora, $build, $schedule_tool (ScheduleTool) and
#       $app, a folder holding a copy of the program, and starts the PARTs
#       of its setting.
#   setting PART...
#       starts the parts of the session's desktop, in the order given: xvfb
#       (the display alone) or openbox (the display with the window
#       manager), trayer or sni (a tray host), atspi (the accessibility bus),
#       gstreamer (its plugin registry built ahead), "sound SECONDS" (the
#       sound server and a ring tone $tone of SECONDS); or, for a Wayland
#       session, weston, or xvfb and mutter

tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$tools/wait.sh"
source "$tools/started.sh"
source "$tools/report.sh"
source "$tools/desktop.sh"
source "$tools/tray.sh"
source "$tools/sni.sh"
source "$tools/pulse.sh"
source "$tools/sound.sh"
source "$tools/atspi.sh"
source "$tools/notices.sh"
source "$tools/clock.sh"
source "$tools/program.sh"
source "$tools/wayland.sh"
source "$tools/journal.sh"

session_begin() {
    local journal=
    if [ "$1" = --journal ]; then
        journal=yes
        shift
        if [ "$1" = --bus ]; then
            journal_private_mounts "${@:3}"
        else
            journal_private_mounts "${@:2}"
        fi
    fi
    if [ "$1" = --bus ]; then
        shift
        if [ -z "${VELMORA_PRIVATE_BUS:-}" ]; then
            unset DBUS_SESSION_BUS_ADDRESS
            exec env VELMORA_PRIVATE_BUS=1 dbus-run-session -- bash "$0" "${@:2}"
        fi
        unset VELMORA_PRIVATE_BUS
    else
        unset DBUS_SESSION_BUS_ADDRESS
    fi
    unset VELMORA_PRIVATE_MOUNTS
    scratch=$(mktemp -d "/tmp/velmora-$1.XXXXXX")
    trap session_end EXIT
    export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime
    export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
    unset WAYLAND_DISPLAY XDG_SESSION_TYPE XAUTHORITY SESSION_MANAGER XDG_DATA_HOME
    mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
    [ -z "$journal" ] || journal_start
}

session_end() {
    local status=$?
    stop_started
    pulse_stop
    if [ "$status" -ne 0 ] && [ -n "${VELMORA_KEEP_FAILED:-}" ]; then
        echo "# the scratch folder is kept: $scratch" >&2
    else
        rm -rf "$scratch"
    fi
}

on_bus() {
    has true gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1"
}

scenario_begin() {
    local options=()
    while [ "$1" = --journal ] || [ "$1" = --bus ]; do
        options+=("$1")
        shift
    done
    session_begin "${options[@]}" "$1" "$2" "$3"
    velmora=$2
    build=$3
    schedule_tool=$build/tools/ScheduleTool
    app=$(program_copy app)
    setting "${@:4}"
}

setting() {
    while [ $# -gt 0 ]; do
        case $1 in
        xvfb) display_start ;;
        openbox) desktop_start ;;
        trayer) tray_start ;;
        sni) sni_host_start ;;
        atspi) atspi_start ;;
        weston) weston_start ;;
        mutter) mutter_start ;;
        gstreamer) gstreamer_ready ;;
        sound)
            sound_start "$2"
            shift
            ;;
        *) fail "a setting has no part \"$1\"" ;;
        esac
        shift
    done
}
