#!/usr/bin/env bash
# Runs the built program where a screen reader would see it (atspi-session.sh)
# and checks over AT-SPI what the reader finds (atspi-check.py): the fields by
# their labels' names, the buttons, the list item of an entry that falls due a
# few seconds after the start, the status panels and their change events.
#
#   atspi-e2e.sh VELMORA BUILD_DIR
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ -z "${VELMORA_IN_ATSPI_SESSION:-}" ]; then
    exec bash "$here/atspi-session.sh" env VELMORA_IN_ATSPI_SESSION=1 \
        bash "${BASH_SOURCE[0]}" "$@"
fi
velmora=$1
build=$2
source "$here/../tools/wait.sh"
source "$here/../tools/started.sh"
source "$here/../tools/pulse.sh"

scratch=$(mktemp -d /tmp/velmora-atspi-e2e.XXXXXX)
cleanup() {
    stop_started
    pulse_stop
    rm -rf "$scratch"
}
trap cleanup EXIT

# A chime needs a sound output to open.
pulse_start "$scratch/sound" || { echo "pulseaudio did not start" >&2; exit 1; }
export PULSE_RUNTIME_PATH=$PULSE_RUNTIME

app=$scratch/app
mkdir -p "$app"
cp "$velmora" "$app/velmora"
sox -n -r 22050 -c 1 "$scratch/tone.wav" synth 3 sine 440
# The entry fires about 9 s after the start, once it is less than 6 s away.
title="无障碍测试"
"$build/tools/ScheduleTool" write "$app/bs.dat" 1 15 "$title" "$scratch/tone.wav"

# Without a tray the window is shown at start.
"$app/velmora" >"$scratch/velmora.log" 2>&1 &
pid=$!
started+=("$pid")

status=0
/usr/bin/python3 "$here/atspi-check.py" "$title" || status=$?
if [ "$status" -ne 0 ]; then
    echo "== velmora's output" >&2
    tail -n 20 "$scratch/velmora.log" >&2
fi
exit "$status"
