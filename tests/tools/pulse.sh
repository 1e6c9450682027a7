# Sourced by test scripts: a private PulseAudio server whose default sink is a
# null sink named "velmora"; record it from "velmora.monitor".
#
#   pulse_start DIR   starts the server with its runtime folder and home under
#                     DIR; sets PULSE_PID and PULSE_RUNTIME (the folder that
#                     clients need as PULSE_RUNTIME_PATH). The caller's
#                     environment is not changed.
#   pulse_stop        stops the server started by pulse_start.

pulse_start() {
    local dir=$1 i
    PULSE_RUNTIME=$dir/pulse
    mkdir -p "$PULSE_RUNTIME" "$dir/home"
    PULSE_RUNTIME_PATH=$PULSE_RUNTIME HOME=$dir/home \
        pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
        --load=module-native-protocol-unix \
        --load="module-null-sink sink_name=velmora" \
        --load=module-always-sink >"$dir/pulse.log" 2>&1 &
    PULSE_PID=$!
    for i in $(seq 100); do
        if PULSE_RUNTIME_PATH=$PULSE_RUNTIME HOME=$dir/home pactl info >/dev/null 2>&1; then
            PULSE_RUNTIME_PATH=$PULSE_RUNTIME HOME=$dir/home pactl set-default-sink velmora
            return
        fi
        if ! kill -0 "$PULSE_PID" 2>/dev/null; then
            break
        fi
        sleep 0.1
    done
    echo "pulseaudio did not start; see $dir/pulse.log" >&2
    pulse_stop
    return 1
}

pulse_stop() {
    if [ -n "${PULSE_PID:-}" ]; then
        kill "$PULSE_PID" 2>/dev/null || true
        wait "$PULSE_PID" 2>/dev/null || true
        PULSE_PID=
    fi
}
