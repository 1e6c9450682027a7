#!/usr/bin/env bash
# Runs a command where a systemd-journald of its own serves the session, or
# where no journal is reachable at all:
#
#   journal-session.sh journald|none COMMAND [ARGUMENT...]
#
# Both in a mount namespace of the command's own (journal.sh); the command
# gets a private HOME and XDG_RUNTIME_DIR, and the script ends with its
# status.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
journal_private_mounts "$@"
session_begin journal "$@"
if [ "$1" = journald ]; then
    journal_start
else
    journal_none
fi
shift

status=0
"$@" || status=$?
exit "$status"
