# Sourced through session.sh: where a screen reader would see the program.
#
#   atspi_start            the accessibility bus (at-spi-bus-launcher owns
#                          org.a11y.Bus on the session's private bus, and
#                          toolkits ask it for that bus's address), and Qt's
#                          accessibility on from the start for everything
#                          started from here on

atspi_start() {
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    start_until_ready "$scratch/at-spi.log" 30 _atspi_bus_ready \
        /usr/libexec/at-spi-bus-launcher --launch-immediately || fail "the accessibility bus did not start"
}
_atspi_bus_ready() { on_bus org.a11y.Bus; }
