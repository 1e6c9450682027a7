# Sourced by run.sh and test.sh: the Debian packages that building, running
# and testing Velmora need, and the function that installs those missing.

# What building and running the program needs.
VELMORA_RUN_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-svg-dev libgl-dev
    libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
    # the record of what the program does, in the session's journal
    libsystemd-dev
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly
    gstreamer1.0-libav gstreamer1.0-pulseaudio
    fonts-arphic-uming fontconfig
    # Qt's own Chinese texts for the standard buttons and the file chooser
    qt6-translations-l10n
)

# What the tests and benchmarks need on top: their libraries, sanitizer and
# fuzzer runtimes, sound tools, a virtual X display with a tray host, and a
# private sound server.
VELMORA_TEST_PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    # the loader's symbols, through which LeakSanitizer's suppressions know
    # the blocks that shared libraries' constructors keep for good
    libc6-dbg
    # the format check of every C++ file
    clang-format
    gstreamer1.0-tools sox libsox-fmt-mp3 ffmpeg
    # Debian's own sounds, which the player plays
    sound-theme-freedesktop
    xvfb xauth x11-utils x11-xserver-utils xdotool trayer imagemagick
    pulseaudio pulseaudio-utils
    # a window manager, so that minimise and maximise requests reach the program
    openbox
    # the time zones that the tests switch between
    tzdata
    # a wall clock that can be set for the program under test
    faketime
    # an XDG autostart runner, for the start with the session
    dex
    # a systemd-journald of the test's own, and journalctl to read it
    systemd
    # the accessibility bus and a client that reads it
    python3-pyatspi at-spi2-core dbus-x11
    # notification servers: a mock that records its calls, and a real one
    python3-dbusmock dunst
    # a StatusNotifierItem tray host
    haskell-gtk-sni-tray-utils
    # Wayland sessions with XWayland (Weston's and GNOME's compositors) and
    # the toolkit's Wayland plugin, which the package itself does not need
    weston xwayland qt6-wayland mutter
    # building and checking the Debian package
    debhelper dpkg-dev lintian appstream desktop-file-utils
)

# ensure_packages PACKAGE...: installs those that are missing, as root or
# through a sudo that can be used; says nothing when none is. Without
# either it names the missing packages in the command that installs them,
# in one line, and fails.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! _sudo_usable; then
            echo "missing Debian packages; as root, install them with:" \
                "apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
            return 1
        fi
        as_root=(sudo)
    fi
    local count="${#missing[@]} packages"
    [ ${#missing[@]} -ne 1 ] || count="1 package"
    echo "installing $count with apt-get, which can take several minutes: ${missing[*]}"
    local - log
    set -o pipefail
    log=$(mktemp /tmp/velmora-apt.XXXXXX)
    # apt's lines for each list and package fetched, each package unpacked and
    # set up, and each trigger run show the progress; the whole of its output
    # is shown when it fails.
    if ! { "${as_root[@]}" apt-get update -q &&
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -q --no-install-recommends "${missing[@]}"; } 2>&1 |
        tee "$log" | _apt_progress; then
        cat "$log" >&2
        rm -f "$log"
        echo "installing the packages failed" >&2
        return 1
    fi
    rm -f "$log"
}

# Shows apt's progress lines from its output on standard input, and a line of
# its own whenever 9 s have passed without one, however long apt works
# without a line to show (a large download, a long unpack or trigger).
_apt_progress() {
    local line= part start shown left
    start=$(_apt_now) shown=$start
    while :; do
        left=$((shown + 9000000 - $(_apt_now)))
        [ "$left" -gt 0 ] || left=1
        if IFS= read -r -t "$((left / 1000000)).$(printf '%06d' $((left % 1000000)))" part; then
            line+=$part
            case $line in
            Hit:* | Get:* | "Unpacking "* | "Setting up "* | "Processing triggers for "*)
                echo "$line"
                shown=$(_apt_now)
                ;;
            esac
            line=
        elif [ $? -gt 128 ]; then
            # What was read of a line not yet ended is kept for its rest.
            line+=$part
            if [ $(($(_apt_now) - shown)) -ge 9000000 ]; then
                echo "apt-get is still at work ($((($(_apt_now) - start) / 1000000)) s so far)…"
                shown=$(_apt_now)
            fi
        else
            return 0
        fi
    done
}
# The time in microseconds.
_apt_now() { echo "${EPOCHREALTIME/[.,]/}"; }

# Whether sudo can run a command: it is there and either needs no password
# or can ask for one at a terminal.
_sudo_usable() {
    command -v sudo >/dev/null 2>&1 || return 1
    sudo -n true 2>/dev/null && return 0
    [ -t 0 ] && sudo -v
}
