#!/usr/bin/env bash
# What the program records, read back from a systemd-journald of the
# session's own, on a virtual X display with the window manager openbox, the
# tray host trayer and a private sound server:
#
#   tray-record.sh VELMORA BUILD_DIR
#
# An entry falls due and sounds, and "停止音乐" stops it: `journalctl -t
# velmora` shows its firing, on time, and its stop, each line with the
# entry's title and due time as fields of its own. In a second run the ring
# file of two entries is missing: the first one's line tells that it could
# not sound and why; with the journal gone, the second one's line goes to the
# program's standard error. "关闭" ends each run, and bs.dat is left as it
# was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin --journal --bus tray-record "$1" "$2" openbox trayer sound 120

start_program 15 "记录测试" "$tone"
wait_for 40 window_titled "记录测试" || fail "the due entry did not bring up its window"
wait_for 30 loud velmora.monitor || fail "the ring tone is not heard"
tray_stop_music
chime=(VELMORA_TITLE=记录测试)
wait_for 30 journal_says VELMORA_EVENT=stopped "${chime[@]}" ||
    fail "the journal holds no line of the stop: $(journal_lines)"
journal_says VELMORA_EVENT=fired "${chime[@]}" ||
    fail "the journal holds no line of the firing: $(journal_lines)"
due=$(journal_field VELMORA_DUE VELMORA_EVENT=fired "${chime[@]}")
time=$("$schedule_tool" times "$app/bs.dat" | awk '{print $1}')
[[ "$due" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}\ $time$ ]] || fail "the firing's due time \"$due\" is not $time"
late=$(journal_field VELMORA_LATENESS VELMORA_EVENT=fired "${chime[@]}")
awk -v l="$late" 'BEGIN {exit !(l > -6.1 && l < 7)}' || fail "the firing was told $late s late"
journal_says VELMORA_EVENT=stopped "${chime[@]}" VELMORA_DUE="$due" ||
    fail "the stop's line names another due time: $(journal_lines)"
pass "journalctl -t velmora shows the firing (${late} s from its time) and the stop, with title and due time"
tray_menu_choose 3
expect_exit "\"关闭\" after the chime"
expect_schedule_kept "$app"

schedule "$app" 2 10 "无声记录" "$scratch/missing.wav" 20
launch velmora "$app"
wait_for 40 docked || fail "the tray icon did not dock"
boxOpen() { box=$(window_named "$pid" velmora) && [ -n "$box" ]; }
wait_for 40 boxOpen || fail "no error box opened for the ring file missing"
silent=(VELMORA_EVENT=silent "VELMORA_TITLE=无声记录 1")
wait_for 30 journal_says "${silent[@]}" || fail "the journal holds no line of the silent chime: $(journal_lines)"
reason=$(journal_field VELMORA_REASON "${silent[@]}")
[ -n "$reason" ] || fail "the silent chime's line tells no reason"
pass "the chime that could not sound is recorded with its reason: $reason"
close_box "$box" 10

journal_stop
wait_for 60 boxOpen || fail "no error box opened for the second entry"
toldOnStderr() { grep -q "^velmora: 报时「无声记录 2」.* could not sound: " "$scratch/velmora.log"; }
wait_for 10 toldOnStderr || fail "with no journal the line did not go to standard error"
pass "with no journal, the line goes to standard error"
close_box "$box" 10
tray_menu_choose 3
expect_exit "\"关闭\" after the second run"
expect_schedule_kept "$app"
all_passed
