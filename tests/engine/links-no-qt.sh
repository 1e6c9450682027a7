#!/usr/bin/env bash
# The engine is plain C++: it calls no Qt, and a program that links it
# without the player client loads no Qt library.
#
#   links-no-qt.sh CLIENT_LIBRARY ENGINE_LIBRARY PROGRAM...
#
# CLIENT_LIBRARY, the player client's static library, must call Qt (so that
# the check can find a call at all); ENGINE_LIBRARY, a static library, must
# call no Qt function; each PROGRAM must need no Qt library, directly or
# through another library.
set -euo pipefail

client=$1 engine=$2
shift 2

# Qt's classes (QObject, QTimer …) and free functions (qt_assert, qFatal …)
# among a static library's undefined symbols.
qtCalls() {
    nm -C --undefined-only "$1" | grep -E ' U (.*[^A-Za-z0-9_])?(Q[A-Z][A-Za-z0-9]*::|qt_|q[A-Z][a-z])' || true
}
qtIn() { ldd "$1" | grep -E '^\s*libQt6[A-Za-z]*\.so' || true; }

[ -n "$(qtCalls "$client")" ] || {
    echo "FAIL: $client calls no Qt function, so the check below proves nothing" >&2
    exit 1
}
calls=$(qtCalls "$engine")
[ -z "$calls" ] || {
    echo "FAIL: $engine calls Qt:" >&2
    echo "$calls" >&2
    exit 1
}
echo "ok: $(basename "$engine") calls no Qt function"
for program in "$@"; do
    needed=$(readelf -d "$program" | grep NEEDED || true)
    if grep -q 'libQt' <<<"$needed"; then
        echo "FAIL: $program links Qt: $needed" >&2
        exit 1
    fi
    loaded=$(qtIn "$program")
    [ -z "$loaded" ] || {
        echo "FAIL: $program loads Qt: $loaded" >&2
        exit 1
    }
    echo "ok: $(basename "$program") loads no Qt"
done
