#!/usr/bin/env bash
# Qt's own command-line options, on a virtual X display with the window
# manager openbox and no tray (so that the window is shown at start):
#
#   qt-options.sh VELMORA BUILD_DIR
#
# Started plainly the window is as designed: captioned "Velmora", its frame
# at (192,114), its client area 383 x 446; the toolkit's messages from its
# start are kept. Started with Qt's options for geometry, caption, style,
# style sheet and layout direction, the window's place, size, caption and
# picture stay the same.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/session.sh"
scenario_begin qt-options "$1" "$2" openbox gstreamer

# windowPicture WINDOW FILE: a picture of the window with its clock (the
# time picker and the status bar both show the time of day) painted over.
windowPicture() {
    local w h
    read -r _ _ w h < <(client_rect "$1")
    import -window "$1" ppm:- |
        convert ppm:- -fill black -draw "rectangle 94,55 241,79" \
            -draw "rectangle 0,$((h - 24)) $w,$h" "ppm:$2"
}
# Whether two pictures are the same, pixel for pixel.
samePicture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
# stablePicture WINDOW FILE: a picture of the window once it has been painted,
# the same twice in a row.
stablePicture() {
    windowPicture "$1" "$2.before"
    sleep 0.3
    windowPicture "$1" "$2"
    samePicture "$2.before" "$2"
}

# look NAME [ARG...]: starts the program with the arguments and keeps its
# window's caption, outer and client rectangles in $caption, $outer and
# $client; the window in $form, the process in $pid.
look() {
    local name=$1
    shift
    launch "$name" "$app" "$@"
    wait_for 40 window_shown || fail "the window of \"velmora $*\" is not shown at start"
    caption=$(xdotool getwindowname "$form")
    outer=$(outer_rect "$form")
    client=$(client_rect "$form" | cut -d' ' -f3-)
}
# The toolkit's messages while it connects are held back until it has, and
# then given as usual.
QT_LOGGING_RULES=qt.qpa.plugin.debug=true look plain
wait_for 30 stablePicture "$form" "$scratch/plain.ppm" || fail "the window was not painted"
stop "$pid"
grep -q '^qt.qpa.plugin: Attempting to load Qt platform plugin "xcb"' "$scratch/plain.log" ||
    fail "the toolkit's messages from its start are lost"
[ "$caption" = Velmora ] || fail "the caption is \"$caption\", not Velmora"
[ "${outer% * *}" = "192 114" ] || fail "the window's outer top-left is (${outer% * *}), not (192 114)"
[ "$client" = "383 446" ] || fail "the client area is $client, not 383 446"
pass "the window as designed; the toolkit's messages from its start are kept"
looksPlain() {
    windowPicture "$form" "$scratch/options.ppm"
    samePicture "$scratch/plain.ppm" "$scratch/options.ppm"
}
# Fusion is the style the program has anyway; "windows" and a style sheet
# would show.
echo '* { background: red; color: yellow; }' >"$scratch/red.qss"
for args in "-qwindowgeometry 300x200+10+20 -qwindowtitle X -style fusion -reverse" \
    "-style windows -stylesheet $scratch/red.qss"; do
    # shellcheck disable=SC2086 # the options are words
    look options $args
    [ "$caption" = Velmora ] || fail "with $args the caption is \"$caption\""
    [ "${outer% * *}" = "192 114" ] || fail "with $args the window's outer top-left is (${outer% * *})"
    [ "$client" = "383 446" ] || fail "with $args the client area is $client"
    wait_for 30 looksPlain || fail "with $args the window looks different: $(compare -metric AE \
        "$scratch/plain.ppm" "$scratch/options.ppm" null: 2>&1) pixels"
    stop "$pid"
    pass "velmora $args: the window's place, size, caption, style and direction are as designed"
done
all_passed
