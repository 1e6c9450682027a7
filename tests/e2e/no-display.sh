#!/usr/bin/env bash
# A start without a usable display:
#
#   no-display.sh VELMORA BUILD_DIR
#
# With DISPLAY naming a display that nothing serves, the program says so in
# one line on stderr, prints nothing on stdout and ends with status 1, with
# any argument that is not one of its options too. --version and --help
# print on stdout and end with status 0 without a display, and so does the
# start at login (--autostart) of a user with no schedule, silently; with a
# schedule, that start goes on to the display. An answer that cannot be
# written (a full disk) ends with status 1.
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

# run ARG...: the program's copy with ARG and the unserved display; its
# output in $out and $err, its status in $status.
run() {
    status=0
    DISPLAY=:$(unused_display) "$app/velmora" "$@" >"$scratch/run.out" 2>"$scratch/run.err" || status=$?
    out=$(cat "$scratch/run.out")
    err=$(cat "$scratch/run.err")
}
noDisplay="velmora: 无法连接到显示器 / cannot connect to a display"
for args in "-h" "-v -V --hel --versions --autostart=yes" "help version" "--Help" "-help"; do
    # shellcheck disable=SC2086 # the arguments are words
    run $args
    [ "$status" -eq 1 ] && [ -z "$out" ] && [ "$err" = "$noDisplay" ] ||
        fail "velmora $args: status $status, said '$out' and '$err', not what a plain start says"
done
pass "arguments that are not the program's options change nothing"

run --version
[ "$status" -eq 0 ] && [ "$out" = "velmora $(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' \
    "$(dirname "${BASH_SOURCE[0]}")/../../CMakeLists.txt")" ] && [ -z "$err" ] ||
    fail "velmora --version: status $status, said '$out' and '$err'"
pass "--version prints the version alone, status 0, without a display"

run --autostart --help
[ "$status" -eq 0 ] && [ -z "$err" ] && [[ "$out" == "Usage: velmora "* ]] &&
    grep -qxF "The schedule: $app/bs.dat" <<<"$out" && grep -q "man velmora" <<<"$out" ||
    fail "velmora --help: status $status, said '$out' and '$err'"
pass "--help prints the usage, the schedule's path and the manual, status 0, without a display"

run --autostart
[ "$status" -eq 0 ] && [ -z "$out$err" ] || fail "velmora --autostart without a schedule: status" \
    "$status, said '$out' and '$err'"
[ ! -e "$app/bs.dat" ] || fail "velmora --autostart made a schedule"
pass "the start at login without a schedule ends at once, silently, status 0, without a display"

"$schedule_tool" write "$app/bs.dat" 1 3600 "登录" /tmp/login.wav
run --autostart
[ "$status" -eq 1 ] && [ "$err" = "$noDisplay" ] ||
    fail "velmora --autostart with a schedule: status $status, said '$out' and '$err'"
pass "the start at login with a schedule goes on to the display"

for option in --help --version; do
    status=0
    DISPLAY=:$(unused_display) "$app/velmora" "$option" >/dev/full 2>"$scratch/full.err" || status=$?
    [ "$status" -eq 1 ] && grep -q "cannot write" "$scratch/full.err" ||
        fail "velmora $option onto a full disk: status $status, said '$(cat "$scratch/full.err")'"
done
pass "an answer that cannot be written ends with status 1 and says so"
all_passed
