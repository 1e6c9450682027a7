#!/usr/bin/env bash
# A chime while the sound server takes connections and never answers, on a
# virtual X display with the window manager openbox, the tray host trayer
# and the accessibility bus:
#
#   tray-mute-server.sh VELMORA BUILD_DIR
#
# An entry of the hidden program falls due and its player waits on the
# sound server. Meanwhile each click on the icon shows the window at once,
# while the player still waits (the time each took is printed; a window
# not shown within 5 s fails, as a window waiting on the player would take
# 8 s), and its clock goes on. Once the player's 8 s are up the firing
# completes without sound: the window's caption is the entry's title,
# panel 1 tells that the ring tone cannot play, and the error box opens.
# Return closes the box, "关闭" ends the program, and bs.dat is left as it
# was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin --bus tray-mute-server "$1" "$2" openbox trayer atspi
mute_server_start "$scratch/mute"

# The entry falls due about 14 s after the start: time to show and hide
# the window first, and to time a click while nothing waits.
start_program 20 "无声测试" "$tone"
read -r x y w h < <(client_rect "$icon")
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Shows the window by a click on the icon; the time it took in $took (ms).
showByClick() {
    local clicked
    clicked=$(now_ms)
    click_at $((x + w / 2)) $((y + h / 2)) 1
    wait_for 5 is_mapped "$main" || return 1
    took=$(($(now_ms) - clicked))
}
hideByButton() { click_in "$main" 285 172; }

tray_click 1
wait_for 10 window_shown || fail "a click on the icon did not show the window"
main=$form
# Shown for the first time, the window is placed by openbox before it is
# activated; a click before that may miss the button.
wait_for 30 is_active "$main" || fail "the shown window is not active"
hideByButton
wait_for 10 is_unmapped "$main" || fail "\"隐  藏\" did not hide the window"
showByClick || fail "a click on the icon did not show the window again"
idle=$took
playing && idle="$idle (the player had started)"
hideByButton
wait_for 10 is_unmapped "$main" || fail "\"隐  藏\" did not hide the window"

wait_for 30 playing || fail "the due entry started no player"
waiting=$player
waitStarted=$(started_since_boot "$waiting")
# Every caption the window takes from now on.
xprop -spy -id "$main" _NET_WM_NAME >"$scratch/captions" 2>&1 &
started+=("$!")
# The box's caption is the program's name.
boxOpen() { box=$(window_named "$pid" velmora) && [ -n "$box" ]; }
hiddenOrBoxed() { is_unmapped "$main" || boxOpen; }
clockText() { [[ "$(panel 0)" =~ ^[0-9]{2}:[0-9]{2}:[0-9]{2}$ ]]; }
clockMoved() { clockText && [ "$(panel 0)" != "$clock" ]; }
# Clicks are made in the first 5 s of the player's life only: its 8 s
# start once its GStreamer is set up, so no click meets the firing's
# completion, which shows the window by itself and tells nothing of one
# that waits. Under load a click that met it was handled 4.5 s late, and
# the box it met then took no Return.
beforeCompletion() {
    running "$waiting" && ! later_than "$(since_boot)" "$(awk -v s="$waitStarted" 'BEGIN {print s + 5}')"
}
times=()
while beforeCompletion; do
    showByClick || fail "while the player waited a click on the icon did not show the window within 5 s"
    running "$waiting" || fail "a click on the icon showed the window only once the player's wait was over"
    times+=("$took")
    if [ ${#times[@]} = 1 ]; then
        wait_for 10 clockText || fail "the shown window's clock panel reads \"$(panel 0)\""
        clock=$(panel 0)
        wait_for 10 clockMoved || fail "while the player waited the clock stood at $clock"
        running "$waiting" || fail "the player's wait was over before the clock was seen going on"
        pass "while the player waits the window's clock goes on"
    fi
    hideByButton
    # The firing, once complete, brings the window up with its box, which
    # takes the click.
    wait_for 10 hiddenOrBoxed || fail "\"隐  藏\" did not hide the window"
    boxOpen && break
done
echo "# click on the icon to the window mapped, in ms: ${times[*]} while the player waited, $idle with nothing waiting"
[ ${#times[@]} -ge 1 ] || fail "no click could be made while the player waited"
pass "while the player waits each click on the icon shows the window: ${times[*]} ms"

wait_for 30 boxOpen || fail "no error box opened once the player's wait was over"
echo "# the error box was seen $(awk -v t="$(since_boot)" -v s="$waitStarted" 'BEGIN {printf "%.1f", t - s}') s after the player started"
is_mapped "$main" || fail "the window is not shown with the error box"
grep -q '"无声测试"' "$scratch/captions" || fail "the window's caption was never the entry's title: $(cat "$scratch/captions")"
[ "$(panel 1)" = "无声测试  状态:铃声无法播放" ] || fail "panel 1 reads \"$(panel 1)\""
pass "the firing completes without sound: the entry's title, \"状态:铃声无法播放\" and the error box"

close_box "$box" 10
tray_menu_choose 3
expect_exit "\"关闭\" after the box"
expect_schedule_kept "$app"
all_passed
