# Sourced through session.sh: notification servers on the session's bus.
#
#   notices_start        python3-dbusmock's notification daemon, which
#                        records every call (the mock's GetCalls reads them)
#                        and lets a test emit the server's signals
#   dunst_start          dunst, a real notification server, on the display;
#                        `dunstctl history` prints what it showed
#   notices_calls        every call the mock took, one line each
#   notice_count SUMMARY how many notifications with that summary the mock took

notices_start() {
    start_until_ready "$scratch/notices.log" 15 _notices_ready \
        /usr/bin/python3 -m dbusmock --template notification_daemon ||
        fail "the notification mock did not start"
}
_notices_ready() { on_bus org.freedesktop.Notifications; }

dunst_start() {
    start_until_ready "$scratch/dunst.log" 15 _notices_ready dunst -conf /dev/null ||
        fail "dunst did not start"
}

notices_calls() {
    gdbus call --session --dest org.freedesktop.Notifications \
        --object-path /org/freedesktop/Notifications --method org.freedesktop.DBus.Mock.GetCalls
}

notice_count() {
    notices_calls | grep -o "'Notify', \[<'Velmora'>, <uint32 [0-9]*>, <'velmora'>, <'$1'>" | wc -l
}
