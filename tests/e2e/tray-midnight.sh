#!/usr/bin/env bash
# Midnight, on a virtual X display with the window manager openbox, the tray
# host trayer and a private sound server, the wall clock set by libfaketime:
#
#   tray-midnight.sh VELMORA BUILD_DIR
#
# Started a few seconds before midnight, the program does not sound an entry
# of the past; it moves its list to the new day and sounds the entry set for
# just after midnight. Alt+F4 ends it, and bs.dat is left as it was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin --bus tray-midnight "$1" "$2" openbox trayer sound 120

# Runs a command with the wall clock starting at 23:59:50. The faketime
# command would stay the program's parent; preloading its library keeps the
# program's own PID. libfaketime moves the times of files by the same offset
# unless NO_FAKE_STAT is set: fontconfig then found every font cache out of
# date, rescanned the fonts and rewrote the system's caches as the window
# first showed, a second or more after the entry fell due.
atMidnight() {
    LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 FAKETIME='@2026-12-16 23:59:50' \
        NO_FAKE_STAT=1 "$@"
}

# The entry is set for 00:00:05 of the day the program starts: it has passed
# at the start and falls due only once the list moves to the next day.
atMidnight schedule "$app" 1 $((15 - 86400)) "端到端测试" "$tone"
atMidnight launch velmora "$app"
wait_for 40 docked || fail "the tray icon did not dock"
no_window_shown || fail "an entry of the past fired at start"
wait_for 60 window_titled "端到端测试" ||
    fail "the entry after midnight did not fire; windows shown: $(shown_windows)"
wait_for 30 loud velmora.monitor || fail "the ring tone after midnight is not heard"
pass "left running past midnight, the program sounds the next day's entry"
tray_stop_music
close_form "Alt+F4 after midnight"
expect_schedule_kept "$app"
all_passed
