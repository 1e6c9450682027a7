# Sourced through session.sh: the program under test, run from copies of
# $velmora and its player process in scratch folders (each keeps the bs.dat
# beside it), its schedules written and read by $schedule_tool.
#
#   program_copy NAME          a folder $scratch/NAME holding a copy of the
#                              program and its player; prints the folder
#   launch NAME DIR [ARG...]   starts DIR/velmora in the background, its output
#                              in $scratch/NAME.log; its PID in $pid
#   start_program SECONDS TITLE RING
#                              writes $app/bs.dat with one entry, TITLE, due
#                              SECONDS from now and ringing RING, and launches
#                              $app/velmora; where a tray host runs, waits until
#                              the icon is there
#   lesser_user [FOLDER...]    a user other than root to run the program as:
#                              $scratch/user in $user with home, runtime (700)
#                              and each FOLDER; as root its owner is nobody and
#                              $asUser the command prefix that runs as nobody,
#                              else $asUser is empty. Opens $scratch to it
#   ended_with PID WHAT        waits up to 30 s for PID, the start WHAT, to end
#                              by itself; its exit status in $status
#   expect_exit WHAT           $pid ends with status 0 within 30 s after WHAT
#   close_form WHAT            activates $form and ends the program with Alt+F4,
#                              then expect_exit WHAT
#   window_shown [PID], no_window_shown [PID]
#                              whether PID shows a window other than its icon;
#                              the first such window in $form
#   window_titled TITLE        whether $pid shows a window captioned TITLE,
#                              exactly; the window in $form
#   shown_windows              the captions of $pid's windows, for a failure's
#                              message: an error box shows what went wrong
#   box_shown WINDOW           whether $pid shows a window besides WINDOW
#   add_entry WINDOW TITLE RING
#                              types TITLE and RING into the editor of WINDOW,
#                              sets a time an hour away and presses "保  存"
#   schedule DIR COUNT SECONDS TITLE RING
#                              DIR/bs.dat of COUNT entries due SECONDS from now,
#                              and a copy of it to compare with
#   expect_schedule_kept DIR...
#                              each DIR holds the program, its player and the
#                              bs.dat that `schedule` wrote, unchanged
#   playing [PID]              whether PID (by default $pid) runs a player
#                              process now; its PID in $player
#   asked PLAYER               whether the program's request to the player
#                              process PLAYER waits unread on its input
#   wakeups [PID]              how often the threads of PID have been switched
#                              to so far: their voluntary and involuntary
#                              context switches together
#   main_wakeups [PID]         the same for its main thread alone
#   main_waits [PID]           how often the main thread of PID has given up
#                              the processor by itself, to wait for its next
#                              event or timer: its voluntary context switches,
#                              which a busy machine does not add to

program_copy() {
    local dir=$scratch/$1
    mkdir -p "$dir"
    cp "$velmora" "$dir/velmora"
    cp "$(dirname "$velmora")/velmora-player" "$dir/velmora-player"
    echo "$dir"
}

pid=
launch() {
    local name=$1 dir=$2
    shift 2
    "$dir/velmora" "$@" >"$scratch/$name.log" 2>&1 &
    pid=$!
    started+=("$pid")
}

start_program() {
    schedule "$app" 1 "$@"
    launch velmora "$app"
    if [ -n "$TRAY_PANEL" ]; then
        wait_for 40 docked || fail "the tray icon did not dock"
    elif [ -n "$sni_bar" ]; then
        wait_for 40 sni_registered || fail "the icon did not register with the watcher"
    fi
}

status=
lesser_user() {
    chmod 755 "$scratch"
    user=$scratch/user
    local folder
    mkdir -p "$user/home" "$user/runtime"
    for folder in "$@"; do mkdir -p "$user/$folder"; done
    chmod 700 "$user/runtime"
    asUser=()
    if [ "$(id -u)" -eq 0 ]; then
        chown -R 65534:65534 "$user"
        asUser=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
}

ended_with() {
    wait_for 30 ended "$1" || fail "$2 did not end"
    status=0
    wait "$1" || status=$?
    forget "$1"
}

expect_exit() {
    wait_for 30 ended || fail "the program did not end after $1"
    status=0
    wait "$pid" || status=$?
    forget "$pid"
    [ "$status" -eq 0 ] || fail "the program ended with status $status after $1"
    pass "$1 ends the program"
}

# Under load Alt+F4 has been seen to reach the window manager before the
# window it activated had the focus, and close nothing: the window is
# activated and closed again, up to three times.
close_form() {
    local attempt
    for attempt in 1 2 3; do
        xdotool windowactivate "$form" 2>/dev/null || true
        wait_for 30 is_active "$form" || running || break
        xdotool key alt+F4
        wait_for 20 ended && break
    done
    expect_exit "$1"
}

form=
window_shown() {
    form=$(top_windows_of "${1:-$pid}" | awk 'NR == 1')
    [ -n "$form" ]
}
no_window_shown() { ! window_shown "$@"; }
window_titled() {
    form=$(window_named "$pid" "$1")
    [ -n "$form" ]
}

shown_windows() {
    local w
    for w in $(top_windows_of "$pid"); do xdotool getwindowname "$w"; done | paste -sd, |
        sed 's/^$/none/'
}

box_shown() {
    local w
    for w in $(top_windows_of "$pid"); do
        [ "$w" != "$1" ] && return 0
    done
    return 1
}

# The time picker shows the moment of start-up; an entry due now would fire
# at once, so its hour is moved one away, within the day.
add_entry() {
    local step=Up
    [ "$(date +%-H)" -lt 12 ] || step=Down
    xdotool mousemove --window "$1" 150 25 click 1
    type_text "$2"
    xdotool mousemove --window "$1" 104 67 click 1
    xdotool key "$step"
    xdotool mousemove --window "$1" 150 109 click 1
    type_text "$3"
    xdotool mousemove --window "$1" 143 172 click 1
}

schedule() {
    "$schedule_tool" write "$1/bs.dat" "${@:2}"
    cp "$1/bs.dat" "$scratch/$(basename "$1").before"
}

expect_schedule_kept() {
    local dir
    for dir in "$@"; do
        cmp -s "$dir/bs.dat" "$scratch/$(basename "$dir").before" || fail "$dir/bs.dat changed"
        [ "$(ls "$dir")" = "$(printf 'bs.dat\nvelmora\nvelmora-player')" ] || fail "$dir holds $(ls "$dir")"
    done
    pass "bs.dat is unchanged"
}

player=
playing() {
    player=$({ pgrep -P "${1:-$pid}" -x velmora-player || true; } | awk 'NR == 1')
    [ -n "$player" ]
}

# The bytes waiting in the pipe, seen through the player's own descriptor.
asked() {
    /usr/bin/python3 -c '
import fcntl, os, struct, sys, termios
pipe = os.open("/proc/%s/fd/0" % sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
waiting = struct.unpack("i", fcntl.ioctl(pipe, termios.FIONREAD, struct.pack("i", 0)))[0]
sys.exit(0 if waiting > 0 else 1)
' "$1"
}

# A thread that ends meanwhile takes its count with it.
wakeups() { _switches '(non)?voluntary' /proc/"${1:-$pid}"/task/*/status; }
main_wakeups() { _switches '(non)?voluntary' "/proc/${1:-$pid}/status"; }
main_waits() { _switches voluntary "/proc/${1:-$pid}/status"; }
_switches() {
    { cat "${@:2}" 2>/dev/null || true; } |
        awk -v kind="^$1_ctxt_switches:" '$0 ~ kind {n += $2} END {print n + 0}'
}
