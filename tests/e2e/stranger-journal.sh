#!/usr/bin/env bash
# Only the user's own journal is read: a start whose state folder lies in a
# folder everyone may write, where another user planted a journal for the
# user's bs.dat, on a virtual X display with the window manager openbox and
# the tray host trayer:
#
#   stranger-journal.sh VELMORA BUILD_DIR
#
# The user (nobody, when the test runs as root) keeps XDG_STATE_HOME in a
# folder like /tmp. Another user (uid 4242) makes velmora/ there first and
# leaves in it a journal that is valid in every other respect: it names the
# user's bs.dat as it stands and holds the stranger's entry. The start says
# in one line that it does not read that journal, applies nothing, and runs
# on bs.dat as it is: a save adds the user's new entry to the user's own.
# Without root there is no second user: the folder is the user's own but
# open to everyone, which the start refuses all the same.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin stranger-journal "$1" "$2" openbox trayer gstreamer

lesser_user
own=$(program_copy own)
schedule "$own" 3 3600 "我的" /tmp/none.wav
shared=$scratch/shared
mkdir -m 1777 "$shared"
stranger=()
if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$own"
    stranger=(setpriv --reuid=4242 --regid=4242 --clear-groups)
fi
# A copy of the tool the stranger may run, whatever folder the build is in.
cp "$schedule_tool" "$scratch/ScheduleTool"
"${stranger[@]}" mkdir -m 700 "$shared/velmora"
"${stranger[@]}" "$scratch/ScheduleTool" journal "$own/bs.dat" "$shared/velmora" 1 1800 "陌生人" /tmp/none.wav
"${stranger[@]}" chmod 777 "$shared/velmora"
planted=$(find "$shared/velmora" -name 'bs.dat.*.journal')
[ -n "$planted" ] || fail "the stranger's journal was not made: $(ls -l "$shared/velmora")"
cp "$planted" "$scratch/planted"

runAsUser() {
    "${asUser[@]}" env HOME="$user/home" XDG_RUNTIME_DIR="$user/runtime" XDG_STATE_HOME="$shared" \
        "$own/velmora" >"$scratch/$1.log" 2>&1 &
    pid=$!
    started+=("$pid")
}
runAsUser user
first=$pid
wait_for 40 docked "$first" || fail "the program did not start: $(cat "$scratch/user.log")"
said=$(grep '^velmora:' "$scratch/user.log" || true)
[ "$(wc -l <<<"$said")" = 1 ] || fail "the start printed: $said"
[[ "$said" == "velmora: 日志 $planted 不只属于这个用户，未使用 / the journal $planted is not read: it is not this user's own ("* ]] ||
    fail "the start printed: $said"
expect_schedule_kept "$own"
cmp -s "$planted" "$scratch/planted" || fail "the stranger's journal changed"
[ "$(ls "$shared/velmora")" = "$(basename "$planted")" ] || fail "the state folder holds $(ls "$shared/velmora")"
pass "the start names the stranger's journal in one line and applies nothing"

runAsUser again
ended_with "$pid" "a second start"
[ "$status" = 0 ] || fail "a second start ended with status $status"
wait_for 30 window_shown "$first" || fail "the window did not come up"
add_entry "$form" "新的" /tmp/none.wav
saved() { [ "$("$schedule_tool" list "$own/bs.dat" | wc -l)" = 4 ]; }
wait_for 30 saved || fail "the save did not come: $("$schedule_tool" list "$own/bs.dat")"
expected=$(printf '我的 1|/tmp/none.wav\n我的 2|/tmp/none.wav\n我的 3|/tmp/none.wav\n新的|/tmp/none.wav')
[ "$("$schedule_tool" list "$own/bs.dat")" = "$expected" ] ||
    fail "bs.dat holds $("$schedule_tool" list "$own/bs.dat")"
cmp -s "$planted" "$scratch/planted" || fail "the save changed the stranger's journal"
stop "$first"
pass "the program runs on the user's own entries, and a save adds to them"
all_passed
