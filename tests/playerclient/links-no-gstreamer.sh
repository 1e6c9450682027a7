#!/usr/bin/env bash
# The program, its engine and its player client load no GStreamer; the
# player process does.
#
#   links-no-gstreamer.sh PLAYER FILE...
#
# PLAYER must need libgstreamer (so that the check can find it at all). Each
# FILE that is a static library (.a) must call no gst_ function; each other
# FILE, a program, must need no GStreamer library, directly or through
# another library.
set -euo pipefail

player=$1
shift

gstreamerIn() { ldd "$1" | grep -E '^\s*libgst[a-z0-9.-]*\.so' || true; }

[ -n "$(gstreamerIn "$player")" ] || {
    echo "FAIL: $player does not load libgstreamer, so the check below proves nothing" >&2
    exit 1
}
for file in "$@"; do
    if [[ "$file" == *.a ]]; then
        calls=$(nm --undefined-only "$file" | grep -E ' U (gst|g)_' || true)
        [ -z "$calls" ] || {
            echo "FAIL: $file calls GStreamer or GLib:" >&2
            echo "$calls" >&2
            exit 1
        }
        echo "ok: $(basename "$file") calls no GStreamer or GLib function"
        continue
    fi
    needed=$(readelf -d "$file" | grep NEEDED || true)
    if grep -qi 'gst' <<<"$needed"; then
        echo "FAIL: $file links GStreamer: $needed" >&2
        exit 1
    fi
    loaded=$(gstreamerIn "$file")
    [ -z "$loaded" ] || {
        echo "FAIL: $file loads GStreamer: $loaded" >&2
        exit 1
    }
    echo "ok: $(basename "$file") loads no GStreamer"
done
