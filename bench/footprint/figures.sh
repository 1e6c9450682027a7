# Sourced by the footprint scripts: a process's memory, and the figures'
# lines and goals.
#
#   memory_of PID       resident, proportional (PSS), private (Private_Clean
#                       + Private_Dirty) and anonymous memory of PID in KiB,
#                       from /proc/PID/smaps_rollup, separated by blanks
#   row FIELD...        the fields as one line, separated by tabs
#   verdict CONDITION   "met" when the awk CONDITION holds, else "MISSED"

memory_of() {
    awk '$1 == "Rss:" {rss = $2} $1 == "Pss:" {pss = $2}
        $1 == "Private_Clean:" || $1 == "Private_Dirty:" {private += $2}
        $1 == "Anonymous:" {anon = $2} END {print rss, pss, private, anon}' "/proc/$1/smaps_rollup"
}

row() {
    local IFS=$'\t'
    echo "$*"
}

verdict() { if awk "BEGIN {exit !($1)}"; then echo met; else echo MISSED; fi; }
