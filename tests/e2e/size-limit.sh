#!/usr/bin/env bash
# A save over a file-size limit, on a virtual X display with the window
# manager openbox:
#
#   size-limit.sh VELMORA BUILD_DIR
#
# Under `ulimit -f` an entry added through the window does not fit: the save
# is reported in a box, the program goes on, and bs.dat is kept as it was
# with nothing left beside it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin size-limit "$1" "$2" openbox gstreamer

# 150 entries fill 49200 bytes; one more does not fit under 48 KiB.
schedule "$app" 150 3600 "限额" /tmp/none.wav
(
    ulimit -f 48
    exec "$app/velmora"
) >"$scratch/limited.log" 2>&1 &
pid=$!
started+=("$pid")
wait_for 40 window_shown || fail "under a file-size limit the window is not shown"
add_entry "$form" over /tmp/over.wav
wait_for 30 box_shown "$form" || {
    running || fail "a save over the file-size limit ended the program"
    fail "a save over the file-size limit showed no box"
}
running || fail "a save over the file-size limit ended the program"
expect_schedule_kept "$app"
stop "$pid"
pass "a save over a file-size limit is reported; the program goes on, bs.dat is kept"
all_passed
