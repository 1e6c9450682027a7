#!/usr/bin/env bash
# The time picker set as a person sets it, on a virtual X display with the
# window manager openbox:
#
#   picker-fields.sh VELMORA BUILD_DIR
#
# With no tray, the window is shown at start. One click on each field of the
# picker, the seconds first, then the hours and the minutes, each followed by
# two digits typed, sets 07:08:09: the entry saved with it is stored at that
# time of day. An entry made by keyboard alone, Tab into the picker, six
# digits and Tab out of it, is stored at 10:11:12. Alt+F4 ends the program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin picker-fields "$1" "$2" openbox

schedule "$app" 0 0 none /tmp/none.wav
launch velmora "$app"
wait_for 40 window_shown || fail "the window is not shown at start"
wait_for 30 is_active "$form" || fail "the window shown at start is not active"

stored() { has "$1" "$schedule_tool" times "$app/bs.dat"; }

# The middle of each field of the picker, "hh:mm:ss" in the window's font,
# in the window's client area: hours, minutes, seconds.
field_x=(106 130 154)
field_y=67
xdotool mousemove --window "$form" 150 25 click 1
type_text "字段"
for field in 2:09 0:07 1:08; do
    xdotool mousemove --window "$form" "${field_x[${field%:*}]}" "$field_y" click 1
    xdotool type "${field#*:}"
done
xdotool mousemove --window "$form" 150 109 click 1
type_text /tmp/none.wav
xdotool mousemove --window "$form" 143 172 click 1
wait_for 30 stored "07:08:09  字段" ||
    fail "the entry set field by field is stored as $("$schedule_tool" times "$app/bs.dat" | paste -sd,)"
pass "a click on each field of the picker and two digits set 07:08:09, and the entry is stored so"

xdotool mousemove --window "$form" 150 25 click 1
type_text "键盘"
xdotool key Tab
xdotool type 101112
xdotool key Tab
type_text /tmp/none.wav
# On from the path past "..." to "保  存", which the space bar presses.
xdotool key Tab Tab space
wait_for 30 stored "10:11:12  键盘" ||
    fail "the entry made by keyboard is stored as $("$schedule_tool" times "$app/bs.dat" | paste -sd,)"
pass "by keyboard alone, Tab into the picker and six digits set 10:11:12"

close_form "Alt+F4"
all_passed
