#!/usr/bin/env bash
# The program and its engine load no GStreamer; the player process does.
#
#   links-no-gstreamer.sh PLAYER ENGINE_LIBRARY PROGRAM...
#
# PLAYER must need libgstreamer (so that the check can find it at all);
# ENGINE_LIBRARY, a static library, must call no gst_ function; each PROGRAM
# must need no GStreamer library, directly or through another library.
set -euo pipefail

player=$1 engine=$2
shift 2

gstreamerIn() { ldd "$1" | grep -E '^\s*libgst[a-z0-9.-]*\.so' || true; }

[ -n "$(gstreamerIn "$player")" ] || {
    echo "FAIL: $player does not load libgstreamer, so the check below proves nothing" >&2
    exit 1
}
calls=$(nm --undefined-only "$engine" | grep -E ' U (gst|g)_' || true)
[ -z "$calls" ] || {
    echo "FAIL: $engine calls GStreamer or GLib:" >&2
    echo "$calls" >&2
    exit 1
}
echo "ok: $(basename "$engine") calls no GStreamer or GLib function"
for program in "$@"; do
    needed=$(readelf -d "$program" | grep NEEDED || true)
    if grep -qi 'gst' <<<"$needed"; then
        echo "FAIL: $program links GStreamer: $needed" >&2
        exit 1
    fi
    loaded=$(gstreamerIn "$program")
    [ -z "$loaded" ] || {
        echo "FAIL: $program loads GStreamer: $loaded" >&2
        exit 1
    }
    echo "ok: $(basename "$program") loads no GStreamer"
done
