#!/usr/bin/env bash
# ensure_packages of scripts/packages.sh, as the two commands call it:
#
#   packages-test.sh
#
# A user without root and without a sudo that can be used gets one line that
# names each missing package once, in the command that installs them as
# root, and status 1; nothing is missing, nothing is said. Where it may
# install, as root or through sudo, it says first how many packages (one
# package, two packages) and that this can take several minutes, then shows
# apt's line for each package fetched, unpacked and set up, a line of its own
# whenever apt has shown none for 9 s, and on a failure all that apt said.
# apt-get and sudo are stand-ins on PATH that log their calls: the test
# installs nothing. The README's route from source installs the packages
# that building and running need, neither more nor fewer.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch=$(mktemp -d /tmp/velmora-packages.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
cp "$here/../../scripts/packages.sh" "$scratch/packages.sh"
# fail says what a case found wrong; pass closes the case, as passed when
# nothing failed in it.
failures=0 case_failed=0
fail() {
    echo "FAIL: $*"
    case_failed=1
}
pass() {
    [ "$case_failed" -eq 1 ] || echo "ok: $*"
    failures=$((failures + case_failed))
    case_failed=0
}

absent=velmora-absent-package-for-the-test
absent2=velmora-second-absent-package
present=bash
dpkg-query -W -f='${Status}' "$present" 2>/dev/null | grep -q "ok installed" ||
    { echo "FAIL: $present is not installed here"; exit 1; }

# Stand-ins, each in a folder of its own so that a case can leave one out.
# apt-get logs its arguments and prints what apt prints; APT_FAILS makes the
# install fail, APT_QUIET=SECONDS makes it work that long after the fetch
# with only lines that are not shown.
mkdir -p "$scratch/apt" "$scratch/sudo-ok" "$scratch/sudo-refuses"
cat >"$scratch/apt/apt-get" <<'STUB'
#!/bin/sh
echo "$(id -u) $*" >>"$CALLS"
case $* in
update*) echo "Hit:1 http://mirror.invalid bookworm InRelease"; echo "Reading package lists..." ;;
*install*)
    echo "Reading package lists..."
    echo "The following NEW packages will be installed:"
    echo "Get:1 http://mirror.invalid bookworm/main amd64 $ABSENT amd64 1.0 [1024 B]"
    echo "Selecting previously unselected package $ABSENT."
    [ -z "${APT_FAILS:-}" ] || { echo "E: Sub-process /usr/bin/dpkg returned an error code (1)"; exit 100; }
    for _ in $(seq $((${APT_QUIET:-0} / 2))); do
        sleep 2
        echo "Preparing to unpack .../$ABSENT_1.0_amd64.deb ..."
    done
    echo "Unpacking $ABSENT (1.0) ..."
    echo "Setting up $ABSENT (1.0) ..." ;;
esac
STUB
cat >"$scratch/sudo-ok/sudo" <<'STUB'
#!/bin/sh
echo "sudo $*" >>"$CALLS"
[ "$1" = -n ] && shift
exec "$@"
STUB
cat >"$scratch/sudo-refuses/sudo" <<'STUB'
#!/bin/sh
echo "sudo $*" >>"$CALLS"
echo "sudo: a password is required" >&2
exit 1
STUB
chmod 755 "$scratch"/*/* "$scratch"/*

# Each line as it comes, after the time it came in seconds.
stamp() { while IFS= read -r line; do echo "${EPOCHREALTIME/,/.} $line"; done; }

# as WHO PATH_DIRS PACKAGE...: runs ensure_packages as root (WHO root) or as
# a user without root (WHO user: nobody when the test runs as root), with the
# stand-ins of PATH_DIRS first on PATH and no terminal; its output in $out
# and $err, its status in $rc, apt-get's calls (each with the caller's user
# ID) in $calls.
as() {
    local who=$1 dirs=$2 path=/usr/bin:/bin:/usr/sbin:/sbin d
    shift 2
    for d in $dirs; do path=$scratch/$d:$path; done
    local user=()
    [ "$who" = user ] && [ "$(id -u)" -eq 0 ] && user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    : >"$scratch/calls"
    chmod 666 "$scratch/calls"
    rc=0
    "${user[@]}" env -i PATH="$path" HOME=/nonexistent CALLS="$scratch/calls" ABSENT="$absent" \
        APT_FAILS="${APT_FAILS:-}" APT_QUIET="${APT_QUIET:-}" \
        bash -c 'set -euo pipefail; source "$0"; ensure_packages "$@"' "$scratch/packages.sh" "$@" \
        2>"$scratch/err" </dev/null | stamp >"$scratch/out" || rc=$?
    out=$(cut -d' ' -f2- "$scratch/out")
    err=$(cat "$scratch/err")
    calls=$(cat "$scratch/calls")
}

whos=(user)
[ "$(id -u)" -ne 0 ] || whos+=(root)

for who in "${whos[@]}"; do
    as "$who" "apt sudo-refuses" "$present"
    [ "$rc" -eq 0 ] && [ -z "$out$err$calls" ] &&
        pass "$who, nothing missing: nothing said, nothing run" ||
        fail "$who, nothing missing: status $rc, said '$out$err', ran '$calls'"
done

for sudo in "" sudo-refuses; do
    what="a user with ${sudo:-no sudo}"
    as user "apt $sudo" "$present" "$absent" "$absent2"
    expected="apt-get update && apt-get install -y --no-install-recommends $absent $absent2"
    [ "$rc" -eq 1 ] || fail "$what: status $rc, not 1"
    [ -z "$out" ] || fail "$what: said on standard output: $out"
    [ "$(wc -l <<<"$err")" -eq 1 ] && [[ "$err" == *"as root"* && "$err" == *"$expected" &&
        "$err" != *" $present "* ]] ||
        fail "$what: said '$err', not one line naming $absent and '$expected'"
    [ "$(tr " " "\n" <<<"$err" | grep -cxF "$absent")" -eq 1 ] ||
        fail "$what: said '$err', which names $absent more than once"
    [ -z "$(grep -v '^sudo ' <<<"$calls")" ] || fail "$what: ran apt-get: $calls"
    pass "$what: one line names the missing package and the command, status 1"
done

# The line for each package, apt's own, and nothing else of apt's.
progress="Hit:1 http://mirror.invalid bookworm InRelease
Get:1 http://mirror.invalid bookworm/main amd64 $absent amd64 1.0 [1024 B]
Unpacking $absent (1.0) ...
Setting up $absent (1.0) ..."
for who in "${whos[@]}"; do
    dirs=apt
    what=root
    [ "$who" = root ] || { dirs="apt sudo-ok"; what="a user through sudo"; }
    as "$who" "$dirs" "$present" "$absent"
    first=$(head -n 1 <<<"$out")
    [ "$rc" -eq 0 ] || fail "$what: status $rc: $out $err"
    [[ "$first" == "installing 1 package with apt-get"*"several minutes"*": $absent" &&
        "$first" != *" $present"* ]] || fail "$what: the first line says '$first'"
    [ "$(tail -n +2 <<<"$out")" = "$progress" ] ||
        fail "$what: showed '$(tail -n +2 <<<"$out")', not apt's lines for the package"
    [ "$(grep -v '^sudo ' <<<"$calls" | cut -d' ' -f2-)" = "update -q
install -y -q --no-install-recommends $absent" ] ||
        fail "$what: apt-get was not asked to update and install $absent alone: $calls"
    [ "$who" = root ] || [[ "$calls" == *"sudo apt-get update"* ]] ||
        fail "$what: apt-get did not run through sudo: $calls"
    pass "$what: says it takes minutes, shows apt's line for each package, installs it"
done

APT_FAILS=yes as "${whos[-1]}" "apt sudo-ok" "$absent" "$absent2"
[ "$rc" -eq 1 ] && [[ "$err" == *"Selecting previously unselected package $absent."* &&
    "$err" == *"returned an error code"* && "$err" == *"installing the packages failed" ]] ||
    fail "a failed install: status $rc, said '$err'"
[[ "$(head -n 1 <<<"$out")" == "installing 2 packages with apt-get"* ]] ||
    fail "a failed install of two packages: the first line says '$(head -n 1 <<<"$out")'"
pass "a failed install shows all that apt said and fails"

# apt at work for 24 s with nothing to show: a line at least every 10 s.
APT_QUIET=24 as "${whos[-1]}" "apt sudo-ok" "$absent"
gaps=$(awk 'NR == 1 {start = $1} NR > 1 && $1 - last > max {max = $1 - last}
    {last = $1} END {printf "%.1f %.1f", max, last - start}' "$scratch/out")
[ "$rc" -eq 0 ] || fail "a quiet install: status $rc: $err"
[ "$(grep -c "still at work" <<<"$out")" -ge 2 ] && awk -v g="${gaps% *}" 'BEGIN {exit !(g <= 10)}' ||
    fail "a quiet install: ${gaps% *} s without a line, over ${gaps#* } s: $out"
pass "while apt works without a line to show, a line comes at least every 10 s"

# The README's apt-get line for a build from source and the script's list.
route=$(sed -n 's/^    apt-get install -y --no-install-recommends //p' "$here/../../README.md")
listed=$(bash -c 'source "$0"; printf "%s\n" "${VELMORA_RUN_PACKAGES[@]}"' "$scratch/packages.sh" | sort)
[ "$(wc -l <<<"$route")" -eq 1 ] && [ "$(tr ' ' '\n' <<<"$route" | sort)" = "$listed" ] ||
    fail "the README's line from source installs '$route', not the run packages: $(echo $listed)"
pass "the README's route from source installs the packages that building and running need"

if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "all passed"
