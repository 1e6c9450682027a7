# Sourced through session.sh: where a screen reader would see the program.
#
#   atspi_start            the accessibility bus (at-spi-bus-launcher owns
#                          org.a11y.Bus on the session's private bus, and
#                          toolkits ask it for that bus's address), and Qt's
#                          accessibility on from the start for everything
#                          started from here on
#   panel N                the text of the program's status panel N: 0 the
#                          clock, 1 the status (tests/tools/panels.py)

atspi_start() {
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    start_until_ready "$scratch/at-spi.log" 30 _atspi_bus_ready \
        /usr/libexec/at-spi-bus-launcher --launch-immediately || fail "the accessibility bus did not start"
}
_atspi_bus_ready() { on_bus org.a11y.Bus; }

panel() {
    local both
    both=$(/usr/bin/python3 "$tools/panels.py") || return 1
    sed -n "$(($1 + 1))p" <<<"$both"
}
