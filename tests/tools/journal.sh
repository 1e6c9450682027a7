# Sourced through session.sh: a systemd-journald of the session's own, so
# that what the program records can be read back with journalctl. It runs in
# a mount namespace of the session's own (and a user namespace too, without
# root), where a fresh tmpfs over /run and one over /var/log hold its
# sockets and files: nothing reaches the machine's journal, and it all goes
# with the session.
#
#   journal_private_mounts ARG...
#       runs the calling script again with ARG... in a mount namespace of
#       its own, unless it runs in one already; call it first
#   journal_start      a journald on the namespace's /run, its journal
#                      persistent as a desktop's is, so that each desktop
#                      user has one of its own (journalctl --user)
#   journal_stop       stops that journald: its socket stays, unanswered
#   journal_none       a /run where no journal is reachable
#   journal_says FIELD=VALUE...
#                      whether the journal holds a line of the program
#                      (identifier velmora) with every FIELD=VALUE given
#   journal_field NAME FIELD=VALUE...
#                      the field NAME of the last such line
#   journal_lines      the program's lines as journalctl shows them, for a
#                      failure's message

private_mounts=
journal_private_mounts() {
    if [ -n "${VELMORA_PRIVATE_MOUNTS:-}" ]; then
        private_mounts=yes
        return 0
    fi
    local user=()
    [ "$(id -u)" -eq 0 ] || user=(--map-root-user)
    exec env VELMORA_PRIVATE_MOUNTS=1 unshare --mount "${user[@]}" --propagation private \
        bash "$0" "$@"
}

journal_none() {
    [ -n "$private_mounts" ] || fail "the journal needs a mount namespace of its own"
    mount -t tmpfs -o mode=755 tmpfs /run || fail "cannot mount a tmpfs over /run"
}

journal_start() {
    journal_none
    mount -t tmpfs -o mode=755 tmpfs /var/log || fail "cannot mount a tmpfs over /var/log"
    mkdir -m 2755 /var/log/journal
    start_until_ready "${scratch:-/tmp}/journald.log" 30 _journal_ready \
        /lib/systemd/systemd-journald || fail "systemd-journald did not start"
    journald=${started[-1]}
    # From the volatile journal in /run to /var/log/journal.
    journalctl --flush || fail "the journal did not move to /var/log/journal"
}
_journal_ready() { [ -S /run/systemd/journal/socket ]; }

journald=
journal_stop() { stop "$journald"; }

journal_says() {
    local lines
    lines=$(journalctl -q -t velmora --no-pager -o cat "$@" 2>/dev/null) || return 1
    [ -n "$lines" ]
}

journal_field() {
    journalctl -q -t velmora --no-pager -o export "${@:2}" 2>/dev/null |
        awk -v name="$1" 'index($0, name "=") == 1 {value = substr($0, length(name) + 2)}
            END {print value}'
}

journal_lines() { journalctl -q -t velmora --no-pager 2>&1 | paste -sd'|'; }
