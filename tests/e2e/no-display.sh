#!/usr/bin/env bash
# A start without a usable display:
#
#   no-display.sh VELMORA BUILD_DIR
#
# With DISPLAY naming a display that nothing serves, the program says so in
# one line on stderr, prints nothing on stdout and ends with status 1.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin no-display "$1" "$2"

status=0
DISPLAY=:$(unused_display) "$app/velmora" >"$scratch/nodisplay.out" 2>"$scratch/nodisplay.err" ||
    status=$?
[ "$status" -eq 1 ] || fail "without a display the program ended with status $status, not 1"
[ "$(cat "$scratch/nodisplay.err")" = "velmora: 无法连接到显示器 / cannot connect to a display" ] ||
    fail "without a display the program said: $(cat "$scratch/nodisplay.err")"
[ ! -s "$scratch/nodisplay.out" ] || fail "without a display the program printed to stdout"
pass "without a display: one line that says so, status 1"
all_passed
