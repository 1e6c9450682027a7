# Sourced through session.sh: where a screen reader would see the program.
#
#   atspi_start            the accessibility bus (at-spi-bus-launcher owns
#                          org.a11y.Bus on the session's private bus, and
#                          toolkits ask it for that bus's address), and Qt's
#                          accessibility on from the start for everything
#                          started from here on
#   atspi_bus_start        the accessibility bus alone, as a desktop runs it
#                          with no screen reader on: Qt's accessibility stays
#                          off in the programs started from here on
#   screen_reader_on       tells the accessibility bus that a screen reader
#                          runs, as one does when it starts: the Qt programs
#                          started from here on turn their accessibility on
#   panel N                the text of the program's status panel N: 0 the
#                          clock, 1 the status (tests/tools/panels.py)

atspi_start() {
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    atspi_bus_start
}
atspi_bus_start() {
    start_until_ready "$scratch/at-spi.log" 30 _atspi_bus_ready \
        /usr/libexec/at-spi-bus-launcher --launch-immediately || fail "the accessibility bus did not start"
}
screen_reader_on() {
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.freedesktop.DBus.Properties.Set org.a11y.Status ScreenReaderEnabled '<true>' \
        >/dev/null || fail "the accessibility bus took no screen reader"
}
_atspi_bus_ready() { on_bus org.a11y.Bus; }

panel() {
    local both
    both=$(/usr/bin/python3 "$tools/panels.py") || return 1
    sed -n "$(($1 + 1))p" <<<"$both"
}
