#!/usr/bin/env bash
# A change of the system's time zone while the program runs, on a virtual X
# display with the window manager openbox, the tray host trayer, the
# accessibility bus and a private sound server, in a mount namespace of the
# scenario's own, where each zone is a zone file mounted over the file that
# /etc/localtime leads to, and with the wall clock set by libfaketime to a
# morning, so that no midnight comes between:
#
#   zone-change.sh VELMORA BUILD_DIR
#
# Started in London's zone, hidden, the program sleeps with its entry an
# hour and 91 seconds ahead. The zone becomes Berlin's, an hour ahead of
# London's: the program wakes at once and fires the entry, due twenty
# seconds later in Berlin's time, inside its firing window. With the window
# shown, its clock panel reads what `date` does within 2 s of each change of
# zone, back to London's while the chime plays on, and on to Berlin's again
# once it is stopped. A zone file that holds no zone, which `date` reads as
# UTC, leaves the program on Berlin's time, and it runs on. "关闭" ends it,
# and bs.dat is left as it was.
set -euo pipefail
if [ -z "${VELMORA_ZONE_NAMESPACE:-}" ]; then
    exec env VELMORA_ZONE_NAMESPACE=1 unshare --mount --propagation private bash "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"

# The file /etc/localtime leads to, which only this namespace sees mounted
# over; each zone mounted on top of the one before.
zone_file=$(readlink -f /etc/localtime)
zone() { mount --bind "$1" "$zone_file"; }
zone /usr/share/zoneinfo/Europe/London

scenario_begin --bus zone-change "$1" "$2" openbox trayer atspi sound 120

# Whether the clock panel shows the time of day that `date` gives, in the
# zone ZONE where one is given, at some second from three before the panel
# was read until it had been: its reading over AT-SPI takes a while.
clock_reads() {
    local before shown after s
    before=$(faked date +%s)
    shown=$(panel 0) || return 1
    after=$(faked date +%s)
    for ((s = before - 3; s <= after; s++)); do
        [ "$shown" = "$(${1:+env TZ=$1} date -d "@$s" +%T)" ] && return 0
    done
    return 1
}
clock_says() { echo "the clock panel reads $(panel 0 || echo nothing), date $(faked date +%T)"; }

clock_at "today 10:00:00"
scheduled=$(since_boot)
due=$(awk -v t="$scheduled" 'BEGIN {print t + 91}')
faked schedule "$app" 1 $((3600 + 91)) "时区测试" "$tone"
faked launch velmora "$app"
wait_for 40 docked || fail "the tray icon did not dock"
no_window_shown || fail "the entry an hour and 91 seconds ahead fired"

# The program's first tick planned a minute's sleep, and so did its second,
# a minute later; ten seconds on, the zone changes.
reached() { later_than "$(since_boot)" "$1"; }
wait_for 90 reached "$(awk -v t="$scheduled" 'BEGIN {print t + 71}')"
zone /usr/share/zoneinfo/Europe/Berlin
[ "$(faked date +%Z)" = CET ] || fail "date reads the zone $(faked date +%Z), not CET"
wait_for 60 window_titled "时区测试" || fail "the entry due in Berlin's time did not fire"
wait_for 10 playing || fail "no player plays the entry"
fired=$(started_since_boot "$player")
early=$(awk -v f="$fired" -v t="$due" 'BEGIN {printf "%.2f", f - t}')
awk -v d="$early" 'BEGIN {exit !(d > -6.1 && d < 7)}' ||
    fail "the entry fired $early s from its time, outside its firing window"
wait_for 10 loud velmora.monitor || fail "the entry is not heard"
pass "the zone changed while the program slept; the entry due in the new zone fires ${early#-} s $([[ $early == -* ]] && echo before || echo after) its time"

wait_for 10 clock_reads || fail "the shown window's clock is not Berlin's: $(clock_says)"
zone /usr/share/zoneinfo/Europe/London
sleep 2
clock_reads || fail "2 s after the zone went back to London's, $(clock_says)"
playing && [ "$(xdotool getwindowname "$form")" = "时区测试" ] ||
    fail "the chime did not play on through the change of zone"
tray_stop_music
zone /usr/share/zoneinfo/Europe/Berlin
sleep 2
clock_reads || fail "2 s after the zone became Berlin's again, $(clock_says)"
pass "the clock panel follows the zone back to London's, the chime playing on, and on to Berlin's within 2 s"

printf 'no zone\n' >"$scratch/no-zone"
zone "$scratch/no-zone"
[ "$(faked date +%Z)" = UTC ] || fail "date reads a file with no zone as $(faked date +%Z), not UTC"
sleep 3
running || fail "the program ended over a zone file with no zone"
clock_reads Europe/Berlin || fail "over a zone file with no zone, $(clock_says)"
pass "a zone file with no zone leaves the program on Berlin's time"

tray_menu_choose 3
expect_exit "\"关闭\" after the changes of zone"
expect_schedule_kept "$app"
all_passed
