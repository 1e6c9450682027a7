#!/usr/bin/env bash
# What a screen reader finds in the program (atspi-check.py reads it over
# AT-SPI), on a virtual X display with a private session bus, its
# accessibility bus and a private sound server:
#
#   screen-reader.sh VELMORA BUILD_DIR
#
# The fields by their labels' names, the buttons, the list item of an entry
# that falls due a few seconds after the start, the status panels and their
# change events.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
# A chime needs a sound output to open.
scenario_begin --bus screen-reader "$1" "$2" xvfb atspi sound 3

# The entry fires about 9 s after the start, once it is less than 6 s away;
# without a tray the window is shown at start. Due past midnight, it would
# be a past entry of today until then: the scenario starts on its day.
title="无障碍测试"
same_day_for 60
start_program 15 "$title" "$tone"
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/atspi-check.py" "$title" ||
    fail "a screen reader does not find the program as it should"
pass "a screen reader finds the fields, the buttons, the entry and the panels, and hears them change"
all_passed
