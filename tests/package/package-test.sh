#!/usr/bin/env bash
# Builds the Debian package the Debian way from a copy of the source tree,
# checks it and runs the program it installs once on a virtual desktop:
#
#   package-test.sh OUT SCHEDULE_TOOL [DEB]
#
# OUT receives the package, its build log and lintian's report; SCHEDULE_TOOL
# writes and reads the schedules of the tests. Given DEB, that package is
# checked instead of one built here.
#
# lintian finds no error in the package; it holds the program, its icon, its
# desktop entry, its autostart entry (a conffile that runs
# `/usr/bin/velmora --autostart`, and nothing once the program is gone), its
# AppStream metainfo and its manual page, which desktop-file-validate and
# appstreamcli accept; its description and metainfo name every format that
# plays, and the program's --version is the package's. Unpacked into a throwaway
# root, the installed program runs, as the user who runs the test (root on
# CI), with openbox, trayer and a private sound server, and with no fonts but
# those that the package's Depends bring, as an install without Recommends
# has: its icon docks, the entry due in the user's schedule
# (~/.local/share/velmora/bs.dat) fires and is heard while a bs.dat left
# beside the program is ignored, the window draws its text in a Chinese face,
# an entry typed into the window and saved lands in the user's file beside
# the first, nothing is written beside the program, and Alt+F4 ends it.
set -euo pipefail

mkdir -p "$1"
out=$(cd "$1" && pwd)
schedule_tool=$(realpath "$2")
deb=${3:+$(realpath "$3")}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tree=$(cd "$here/../.." && pwd)
source "$here/../tools/session.sh"
session_begin package

# --- The package ---------------------------------------------------------------

if [ -z "$deb" ]; then
    # The tree as it stands, tracked and new files alike, without build
    # folders; dpkg-buildpackage leaves the package beside it.
    git -C "$tree" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
        fail "$tree is not a git work tree, so its files cannot be listed"
    mkdir -p "$scratch/build/velmora"
    (cd "$tree" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
        tar -c --null -T -) | tar -x -C "$scratch/build/velmora"
    rm -f "$out"/velmora*.deb "$out"/velmora_*.changes "$out"/velmora_*.buildinfo
    echo "building the package with dpkg-buildpackage -us -uc -b (log: $out/build.log)…"
    if ! (cd "$scratch/build/velmora" && dpkg-buildpackage -us -uc -b -J"$(nproc)") 2>&1 |
        tee "$out/build.log" | { grep --line-buffered -E '^\[ *[0-9]+%\] Built target' || true; }; then
        tail -n 40 "$out/build.log" >&2
        fail "dpkg-buildpackage failed"
    fi
    cp "$scratch"/build/velmora*.deb "$scratch"/build/velmora_*.changes \
        "$scratch"/build/velmora_*.buildinfo "$out"/
    changes=$(echo "$out"/velmora_*.changes)
    deb=$(echo "$out"/velmora_*.deb)
    [ -f "$deb" ] || fail "dpkg-buildpackage made no velmora_*.deb"
    pass "dpkg-buildpackage made $(basename "$deb")"
fi

# lintian warns that it runs as root; only its findings go to the report.
lintian --fail-on error --display-info "${changes:-$deb}" >"$scratch/lintian.out" 2>&1 ||
    lintianFailed=yes
grep -E '^[EWIPXCO]: ' "$scratch/lintian.out" >"$out/lintian.txt" || true
sed 's/^/  lintian: /' "$out/lintian.txt"
[ -z "${lintianFailed:-}" ] ||
    fail "lintian reports errors or did not run: $(grep -v '^[WIPXCO]: ' "$scratch/lintian.out")"
pass "lintian: no errors, $(grep -c '^W: ' "$out/lintian.txt" || true) warnings"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/velmora ./usr/libexec/velmora/velmora-player \
    ./usr/share/icons/hicolor/scalable/apps/velmora.svg ./usr/share/applications/velmora.desktop \
    ./etc/xdg/autostart/velmora.desktop \
    ./usr/share/metainfo/example.velmora.Velmora.metainfo.xml \
    ./usr/share/man/man1/velmora.1.gz ./usr/share/doc/velmora/copyright; do
    grep -qxF "$path" <<<"$contents" || fail "the package does not install ${path#.}"
done
pass "the package installs the program, its player process, its icon, desktop entry, autostart" \
    "entry, metainfo, manual page and copyright"

depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6widgets6 libgstreamer1.0-0 libqt6svg6 gstreamer1.0-plugins-base \
    gstreamer1.0-plugins-good "fonts-arphic-uming | fonts-noto-cjk"; do
    [[ ", $depends," == *", $dep "* || ", $depends," == *", $dep,"* ]] ||
        fail "the package does not depend on $dep: $depends"
done
[[ "$(dpkg-deb -f "$deb" Depends Recommends)" != *qt6-wayland* ]] ||
    fail "the package asks for qt6-wayland: $(dpkg-deb -f "$deb" Depends Recommends)"
pass "the package depends on the libraries it links, the SVG plug-in, the GStreamer plug-ins" \
    "and a Chinese font, not on Qt's Wayland plugin"

root=$scratch/root
dpkg -x "$deb" "$root"
autostart=$root/etc/xdg/autostart/velmora.desktop
desktop-file-validate "$root/usr/share/applications/velmora.desktop" "$autostart" \
    >"$scratch/desktop.out" 2>&1 || fail "desktop-file-validate: $(cat "$scratch/desktop.out")"
sed 's/^/  desktop-file-validate: /' "$scratch/desktop.out"
pass "desktop-file-validate accepts the installed desktop and autostart entries"

# The session runs the installed program at login, and nothing once it is
# gone; the entry is the administrator's to change, kept until a purge.
grep -qx 'Exec=/usr/bin/velmora --autostart' "$autostart" &&
    grep -qx 'TryExec=/usr/bin/velmora' "$autostart" ||
    fail "the autostart entry does not run /usr/bin/velmora --autostart: $(grep Exec "$autostart")"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles 2>/dev/null | grep -qx /etc/xdg/autostart/velmora.desktop ||
    fail "the autostart entry is not a conffile"
pass "the autostart entry runs /usr/bin/velmora --autostart while it is there, and is a conffile"

# Every format that plays, in the words a user searches for.
description=$(dpkg-deb -f "$deb" Description)
metainfo=$(cat "$root/usr/share/metainfo/example.velmora.Velmora.metainfo.xml")
for format in wav mp3 wma ogg oga flac opus; do
    grep -qiw "$format" <<<"$description" || fail "the package's description does not name $format"
    grep -qiw "$format" <<<"$metainfo" || fail "the metainfo does not name $format"
done
pass "the description and the metainfo name wav, mp3, wma, ogg, oga, flac and opus"

version=$("$root/usr/bin/velmora" --version) || fail "velmora --version failed"
[ "$version" = "velmora $(dpkg-deb -f "$deb" Version)" ] ||
    fail "velmora --version says \"$version\", the package is $(dpkg-deb -f "$deb" Version)"
pass "the installed program's --version names the package's version"
appstreamcli validate --no-net "$root/usr/share/metainfo/example.velmora.Velmora.metainfo.xml" \
    >"$scratch/metainfo.out" 2>&1 || fail "appstreamcli validate: $(cat "$scratch/metainfo.out")"
# The tree check also finds the desktop entry that the metainfo launches.
appstreamcli validate-tree --no-net "$root" >"$scratch/tree.out" 2>&1 ||
    fail "appstreamcli validate-tree: $(cat "$scratch/tree.out")"
grep -E '^ *[EWI]: ' "$scratch/metainfo.out" | sed 's/^ */  appstreamcli: /' || true
pass "appstreamcli validate accepts the installed metainfo and the tree it describes"

# --- The installed program on a virtual desktop ---------------------------------

# The fonts that an install without Recommends brings: those of the packages
# that the package's Depends pull in, as installed here, and no others.
fonts=$scratch/fonts
mkdir -p "$fonts"
for package in $("$here/install-closure.py" "$(dpkg-deb -f "$deb" Depends Pre-Depends | sed 's/^[^:]*: //' | paste -sd,)"); do
    dpkg -L "$package" | { grep -E '\.(ttf|ttc|otf|otb|pfb|pfa|pcf|pcf\.gz)$' || true; } |
        while read -r file; do
            [ ! -f "$file" ] || ln -sf "$file" "$fonts/$(tr / _ <<<"${file#/}")"
        done
done
[ -n "$(ls "$fonts")" ] || fail "the package's dependencies bring no font"
cat >"$scratch/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$fonts</dir>
  <cachedir>$scratch/font-cache</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
CONF
export FONTCONFIG_FILE=$scratch/fonts.conf

desktop_start
tray_start
sound_start 5

# Root may create files in the unpacked tree's usr/bin, as in /usr/bin; a
# schedule found there is another user's leftover, which the installed
# program neither reads nor writes.
bindir=$root/usr/bin
"$schedule_tool" write "$bindir/bs.dat" 1 25 "旁边的日程" "$tone"
cp "$bindir/bs.dat" "$scratch/beside.before"
data=$HOME/.local/share/velmora
mkdir -p "$data"
"$schedule_tool" write "$data/bs.dat" 1 25 "安装包测试" "$tone"

"$bindir/velmora" >"$scratch/velmora.log" 2>&1 &
pid=$!
started+=("$pid")
stillRunning() { running || fail "the installed program ended: $(tail -n 5 "$scratch/velmora.log")"; }

wait_for 30 docked || { stillRunning && fail "the installed program's tray icon did not dock"; }
pass "the installed program's tray icon docks in trayer"

wait_for 60 window_titled "安装包测试" || {
    stillRunning
    fail "the entry due in ~/.local/share/velmora/bs.dat did not fire: installed, the program" \
        "must keep its schedule in the user's data folder (\$XDG_DATA_HOME/velmora/bs.dat), for" \
        "root too, and this build does not; windows shown:" \
        "$(for w in $(top_windows_of "$pid"); do xdotool getwindowname "$w"; done | paste -sd,)"
}
pass "run by root, the entry due in ~/.local/share/velmora/bs.dat fires: the window comes up" \
    "with its title"
wait_for 30 loud velmora.monitor || fail "the chime is not heard"
pass "the chime is heard"

# The window's text is drawn in a Chinese face that the dependencies brought:
# the font files the program maps, one of which covers Simplified Chinese.
mappedFonts() { awk '$6 ~ /\.(ttf|ttc|otf|otb|pfb|pfa|pcf|pcf\.gz)$/ {print $6}' "/proc/$pid/maps" | sort -u; }
chineseFace() {
    local file
    for file in $(mappedFonts); do
        fc-query -f '%{lang}\n' "$file" 2>/dev/null | grep -q 'zh-cn' &&
            face=$(fc-query -f '%{family[0]}\n' "$file" | head -n 1) && return 0
    done
    return 1
}
wait_for 30 chineseFace ||
    fail "with only the fonts that the package's Depends bring, the window maps no Chinese" \
        "face, so its text shows as boxes; it maps: $(mappedFonts | paste -sd' ')"
pass "with only the fonts of its Depends (no Recommends) the window draws its text in $face"

# An entry typed into the editor: the ring box at (93,99) 226x20, the title
# box at (93,13) 226x24, "保  存" at (99,154) 88x37. A click that follows
# typing at once may go unseen; the title comes last, and "保  存" is clicked
# again while nothing is saved.
title="窗口里加的"
click_in "$form" 200 109
type_text "$tone"
click_in "$form" 200 25
type_text "$title"
twoEntries() { [ "$("$schedule_tool" list "$data/bs.dat" | wc -l)" -eq 2 ]; }
for attempt in 1 2 3; do
    click_in "$form" 143 172
    wait_for 20 twoEntries && break
done
twoEntries || {
    stillRunning
    fail "the entry added through the window was not saved to ~/.local/share/velmora/bs.dat" \
        "($(stat -c %s "$data/bs.dat") bytes there; windows shown:" \
        "$(for w in $(top_windows_of "$pid"); do xdotool getwindowname "$w"; done | paste -sd,))"
}
expected="安装包测试|$tone
$title|$tone"
entries=$("$schedule_tool" list "$data/bs.dat")
[ "$entries" = "$expected" ] || fail "the schedule holds $entries"
pass "the entry added through the window is saved beside the first in ~/.local/share/velmora/bs.dat"
cmp -s "$bindir/bs.dat" "$scratch/beside.before" && [ "$(ls "$bindir")" = "$(printf 'bs.dat\nvelmora')" ] ||
    fail "the installed program wrote beside itself: usr/bin holds $(ls "$bindir" | paste -sd' ')"
pass "the bs.dat beside the installed program is neither read nor written"

# Alt+F4 goes to the active window: a click on the empty part of the editor
# makes sure it is the program's.
for attempt in 1 2 3; do
    click_in "$form" 20 130
    xdotool key alt+F4
    wait_for 20 ended && break
done
ended || fail "Alt+F4 did not end the installed program"
ended_with "$pid" "the installed program"
[ "$status" -eq 0 ] || fail "the installed program ended with status $status"
pass "Alt+F4 ends the installed program"
all_passed
