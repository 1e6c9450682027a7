# Sourced by the footprint scripts: their options and programs, a process's
# memory, and the figures' lines, medians and goals.
#
#   rounds_option DEFAULT ARG...
#                       the option -r N of ARG...: N, or DEFAULT without it,
#                       in $rounds, and in $optionArgs how many of ARG... it
#                       took, for the caller to shift
#   programs_of BUILD_DIR [VELMORA...]
#                       BUILD_DIR as an absolute path in $build, and in
#                       $programs each VELMORA so, or BUILD_DIR's velmora
#   memory_of PID       resident, proportional (PSS), private (Private_Clean
#                       + Private_Dirty) and anonymous memory of PID in KiB,
#                       from /proc/PID/smaps_rollup, separated by blanks
#   row FIELD...        the fields as one line, separated by tabs
#   verdict CONDITION   "met" when the awk CONDITION holds, else "MISSED"
#   $medianFunctions    awk functions over a list of numbers separated by
#                       blanks: median(s), lowest(s), highest(s)

rounds_option() {
    local OPTIND=1 option
    rounds=$1
    shift
    while getopts r: option; do
        case $option in
        r) rounds=$OPTARG ;;
        *) exit 2 ;;
        esac
    done
    optionArgs=$((OPTIND - 1))
}

programs_of() {
    local v
    build=$(cd "$1" && pwd)
    shift
    programs=()
    for v in "$@"; do
        programs+=("$(cd "$(dirname "$v")" && pwd)/$(basename "$v")")
    done
    [ ${#programs[@]} -gt 0 ] || programs=("$build/velmora")
}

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

medianFunctions='
    function sortList(s, a,    n, i, j, x) {
        n = split(s, a, " ")
        for (i = 2; i <= n; i++) {
            x = a[i] + 0
            for (j = i - 1; j >= 1 && a[j] + 0 > x; j--) a[j + 1] = a[j]
            a[j + 1] = x
        }
        return n
    }
    function median(s,    a, n) {
        n = sortList(s, a)
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    function lowest(s,    a) { sortList(s, a); return a[1] }
    function highest(s,    a) { return a[sortList(s, a)] }'
