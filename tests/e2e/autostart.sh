#!/usr/bin/env bash
# The start with the session, as an XDG autostart runner (dex -a) makes it at
# login, on a virtual X display with the window manager openbox and the tray
# host trayer, for a user other than root (as root, the user nobody):
#
#   autostart.sh VELMORA BUILD_DIR
#
# Installed into a prefix of its own (cmake --install), the program puts its
# entry into PREFIX/etc/xdg/autostart, which the session reads through
# XDG_CONFIG_DIRS. At login the entry's command ends at once, saying nothing,
# for a user without a schedule, and starts the program, hidden in the tray,
# for one with a schedule, and a second such start while it runs ends without
# bringing up its window. A copy of the entry with Hidden=true in the
# user's ~/.config/autostart switches it off, and once the program is gone
# the entry runs nothing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin autostart "$1" "$2" openbox trayer
lesser_user
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || fail "cmake --install failed"
entry=$prefix/etc/xdg/autostart/velmora.desktop
[ -f "$entry" ] || fail "the install put no entry into $prefix/etc/xdg/autostart: $(ls -R "$prefix")"
program=$prefix/bin/velmora
command="$program --autostart"
pass "cmake --install puts the autostart entry into PREFIX/etc/xdg/autostart"

# The session's part: runs a command, here the autostart runner, and takes
# in every process it leaves behind (a child subreaper), as a session
# manager does; says "ended STATUS" for each of them when it ends, and ends
# itself once all have.
session='
import ctypes, os, subprocess, sys
ctypes.CDLL(None).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
runner = subprocess.Popen(sys.argv[1:]).pid
while True:
    try:
        pid, status = os.wait()
    except ChildProcessError:
        break
    if pid != runner:
        print("ended", os.waitstatus_to_exitcode(status), flush=True)
'
# login NAME: the session's autostart for the user, on a session bus of the
# user's own, its output (dex's own, the programs' and the session's) in
# $scratch/NAME.log, the session in $login. Only the PREFIX's system folder
# of entries is read, besides the user's own.
login() {
    "${asUser[@]}" env -u XDG_CONFIG_HOME HOME="$user/home" XDG_RUNTIME_DIR="$user/runtime" \
        XDG_CONFIG_DIRS="$prefix/etc/xdg" dbus-run-session -- /usr/bin/python3 -c "$session" dex -a -v \
        >"$scratch/$1.log" 2>&1 &
    login=$!
    started+=("$login")
}
# over NAME: waits until the session of the login NAME has ended, all its
# programs with it.
over() {
    wait_for 60 ended "$login" || fail "$1: the programs that the login started did not end:" \
        "$(ps -o pid=,args= --ppid "$login" | paste -sd,)"
    wait "$login" || fail "$1: the session failed: $(cat "$scratch/$1.log")"
    forget "$login"
}
ran() { grep -qxF "Executing command: $command" "$scratch/$1.log"; }
# Whether the installed program runs; its PID in $pid.
programRuns() {
    local p
    for p in /proc/[0-9]*; do
        if [ "$(readlink "$p/exe" 2>/dev/null)" = "$program" ]; then
            pid=${p#/proc/}
            return 0
        fi
    done
    return 1
}

# No schedule: the start at login ends by itself at once and says nothing.
login no-schedule
wait_for 60 ended "$login" || fail "the program runs for a user without a schedule"
over no-schedule
ran no-schedule || fail "the login did not run \"$command\": $(cat "$scratch/no-schedule.log")"
[ "$(grep -c '^ended ' "$scratch/no-schedule.log")" = 1 ] && grep -qx 'ended 0' "$scratch/no-schedule.log" ||
    fail "the start at login without a schedule did not end with status 0"
! grep -v -e '^Autostart file: ' -e '^Executing command: ' -e '^ended ' "$scratch/no-schedule.log" ||
    fail "the start at login without a schedule said something"
[ ! -e "$user/home/.local/share/velmora" ] || fail "the start at login made the data folder"
pass "for a user without a schedule the start at login ends at once, silently"

# A schedule where --help says this user's is: the login starts the program,
# its icon docks and no window comes up.
schedule=$("${asUser[@]}" env HOME="$user/home" "$program" --help | sed -n 's/^The schedule: //p')
mkdir -p "$(dirname "$schedule")"
"$schedule_tool" write "$schedule" 1 3600 "登录" /tmp/login.wav
[ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$user/home"
login with-schedule
wait_for 40 programRuns || fail "the login did not start the program for a user with a schedule:" \
    "$(cat "$scratch/with-schedule.log")"
started+=("$pid")
wait_for 40 docked || fail "the program started at login did not dock in the tray"
sleep 1
no_window_shown || fail "the program started at login shows a window: $(shown_windows)"
pass "for a user with a schedule the login starts the program, hidden in the tray"

# A second start at login while the program runs (a second entry, a login
# after the session crashed) ends at once and brings up no window.
holder=$pid first=$login
login second-login
over second-login
ran second-login || fail "the second login did not run \"$command\": $(cat "$scratch/second-login.log")"
grep -qx 'ended 0' "$scratch/second-login.log" ||
    fail "the second start at login did not end with status 0: $(cat "$scratch/second-login.log")"
sleep 1
no_window_shown "$holder" || fail "a second start at login brought up the window: $(shown_windows)"
pid=$holder login=$first
stop "$pid"
over with-schedule
pass "a second start at login, with the program running, ends and shows no window"

# Switched off the desktops' way: the user's copy, Hidden=true.
mkdir -p "$user/home/.config/autostart"
{ cat "$entry"; echo Hidden=true; } >"$user/home/.config/autostart/velmora.desktop"
[ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$user/home"
login switched-off
over switched-off
! ran switched-off || fail "the login ran the program despite the user's Hidden=true copy"
! programRuns || fail "the program runs although the user switched the start at login off"
pass "a copy with Hidden=true in ~/.config/autostart switches the start at login off"

# Once the install is gone, its entry runs nothing.
rm "$user/home/.config/autostart/velmora.desktop" "$program"
login removed
over removed
! ran removed || fail "the login ran a program that is gone"
pass "the entry of a removed install runs nothing (TryExec)"
all_passed
