# Sourced through session.sh: what the program plays, heard from outside.
#
#   gstreamer_ready        builds GStreamer's plugin registry, which its first
#                          user would otherwise build in the middle of a chime
#   sound_start SECONDS    a private sound server (pulse.sh) that everything
#                          started from here on plays into, and a ring tone
#                          $tone of SECONDS (a 440 Hz sine)
#   peak_level MONITOR     peak level in dB ("-inf" for silence) that the
#                          sound server's MONITOR source records over 1.2 s,
#                          leaving out the first 0.4 s
#   loud MONITOR           whether that peak lies above -20 dB
#   silent MONITOR         whether it lies below -60 dB
#   mute_server_start PATH a sound server at the socket PATH that takes every
#                          connection and never answers; PULSE_SERVER names
#                          it for everything started from here on, and $tone
#                          is a ring tone of 3 s

gstreamer_ready() { gst-inspect-1.0 >/dev/null 2>&1 || true; }

tone=
sound_start() {
    pulse_start "$scratch/sound" || fail "pulseaudio did not start"
    export PULSE_RUNTIME_PATH=$PULSE_RUNTIME
    gstreamer_ready
    tone=$scratch/tone.wav
    sox -n -r 22050 -c 1 "$tone" synth "$1" sine 440
}

peak_level() {
    local raw
    raw=$(mktemp)
    timeout 10 bash -c "parec -d '$1' --format=s16le --rate=22050 --channels=1 \
        --raw 2>/dev/null | head -c 52920 >'$raw'" || true
    sox -t raw -r 22050 -e signed -b 16 -c 1 "$raw" -n trim 0.4 stats 2>&1 |
        awk '/Pk lev dB/ {print $4}'
    rm -f "$raw"
}

loud() {
    local pk
    pk=$(peak_level "$1")
    [ -n "$pk" ] && [ "$pk" != -inf ] && [ "${pk%.*}" -gt -20 ]
}

silent() {
    local pk
    pk=$(peak_level "$1")
    [ "$pk" = -inf ] || { [ -n "$pk" ] && [ "${pk%.*}" -lt -60 ]; }
}

mute_socket=
mute_server_start() {
    mute_socket=$1
    start_until_ready "$scratch/mute-server.log" 15 _mute_server_ready /usr/bin/python3 -c '
import os, socket, sys
if os.path.exists(sys.argv[1]):
    os.unlink(sys.argv[1])
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
server.listen(64)
held = []
while True:
    held.append(server.accept()[0])
' "$1" || fail "the sound server that never answers did not start"
    export PULSE_SERVER=unix:$1
    gstreamer_ready
    tone=$scratch/tone.wav
    sox -n -r 22050 -c 1 "$tone" synth 3 sine 440
}
_mute_server_ready() { [ -S "$mute_socket" ]; }
