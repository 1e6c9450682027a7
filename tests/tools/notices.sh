# Sourced through session.sh: notification servers on the session's bus.
#
#   notices_start        python3-dbusmock's notification daemon, which
#                        records every call (the mock's GetCalls reads them)
#                        and lets a test emit the server's signals
#   notices_number N     has the mock answer every later Notify with the
#                        notification number N, so that a test knows it
#   notices_calls        every call the mock took, one line each
#   notice_count SUMMARY how many notifications with that summary the mock took
#   notice_closed N      whether the mock was asked to close notification N
#   notice_invoke N KEY  the mock tells that the user chose the action KEY of
#                        notification N (ActionInvoked)
#   dunst_start          dunst, a real notification server, on the display,
#                        with its default settings
#   dunst_shown          every notification dunst has shown so far, its
#                        summary and its body, each line of them a line;
#                        those still on screen are closed first, as only
#                        closed ones are in its history (what `dunstctl
#                        history` reads)

_mock() {
    gdbus call --session --dest org.freedesktop.Notifications \
        --object-path /org/freedesktop/Notifications --method "org.freedesktop.DBus.Mock.$1" "${@:2}"
}

# The mock prints every call with its arguments, thousands of the icon's
# bytes among them: kept out of the logs that a failure shows.
notices_start() {
    start_until_ready "$scratch/notices.calls" 15 _notices_ready \
        /usr/bin/python3 -m dbusmock --template notification_daemon ||
        fail "the notification mock did not start"
}
_notices_ready() { on_bus org.freedesktop.Notifications; }

notices_number() {
    _mock AddMethod org.freedesktop.Notifications Notify 'susssasa{sv}i' u "ret = $1" >/dev/null
}

notices_calls() { _mock GetCalls; }

# gdbus names a number's type only where the text would not tell it.
notice_count() {
    notices_calls | grep -Eo "'Notify', \[<'Velmora'>, <(uint32 )?[0-9]+>, <'velmora'>, <'$1'>" | wc -l
}

notice_closed() {
    local calls
    calls=$(notices_calls) && grep -Eq "'CloseNotification', \[<(uint32 )?$1>\]" <<<"$calls"
}

notice_invoke() {
    _mock EmitSignal org.freedesktop.Notifications ActionInvoked us "[<uint32 $1>, <'$2'>]" >/dev/null
}

# An empty settings file: dunst takes its defaults for every setting, and
# reads no file of the machine's.
dunst_start() {
    : >"$scratch/dunstrc"
    start_until_ready "$scratch/dunst.log" 15 _notices_ready dunst -conf "$scratch/dunstrc" ||
        fail "dunst did not start"
}

# Through the bus, as dunstctl does; dunstctl would want systemd's busctl
# for the history.
dunst_shown() {
    /usr/bin/python3 -c '
import dbus
dunst = dbus.Interface(
    dbus.SessionBus().get_object("org.freedesktop.Notifications", "/org/freedesktop/Notifications"),
    "org.dunstproject.cmd0")
dunst.NotificationCloseAll()
for shown in reversed(dunst.NotificationListHistory()):
    print(shown["summary"])
    print(shown["body"])
'
}
