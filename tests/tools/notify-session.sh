#!/usr/bin/env bash
# Runs a command on a private session bus where a notification server is or
# is not:
#
#   notify-session.sh mock|none COMMAND [ARGUMENT...]
#
# With "mock", python3-dbusmock's notification daemon serves
# org.freedesktop.Notifications; with "none", nothing does. The command gets
# a private HOME and XDG_RUNTIME_DIR and the toolkit offscreen, where no
# tray is; the script ends with its status.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
session_begin --bus notify "$@"
export QT_QPA_PLATFORM=offscreen
server=$1
shift
[ "$server" = none ] || notices_start

status=0
"$@" || status=$?
exit "$status"
