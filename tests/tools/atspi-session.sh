#!/usr/bin/env bash
# Runs a command where screen readers would see the program: on a virtual X
# display, inside a private D-Bus session bus with its own accessibility bus,
# and with Qt's accessibility on from the start.
#
#   atspi-session.sh COMMAND [ARGUMENT...]
#
# The command gets DISPLAY, a private HOME and XDG_RUNTIME_DIR, the session
# bus and QT_QPA_PLATFORM=xcb; the script ends with its status.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
session_begin --bus atspi "$@"
display_start
atspi_start

status=0
"$@" || status=$?
exit "$status"
