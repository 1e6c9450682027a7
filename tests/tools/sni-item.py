"""Reads a StatusNotifierItem over the session bus, as a tray host sees it.

    /usr/bin/python3 sni-item.py item PID    the bus name of the item that
                                             process PID has registered with
                                             the watcher; status 1 if none
    /usr/bin/python3 sni-item.py title NAME  the item's Title
    /usr/bin/python3 sni-item.py tooltip NAME  its ToolTip: icon name, icon
                                             count, title and text, one a line
    /usr/bin/python3 sni-item.py menu NAME   its menu's items, one a line:
                                             label, a tab, enabled or disabled
"""

import sys

from gi.repository import Gio, GLib

ITEM_PATH = "/StatusNotifierItem"
bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(name, path, interface, method, args=None):
    return bus.call_sync(name, path, interface, method, args, None, Gio.DBusCallFlags.NONE, 5000, None)


def item_property(name, prop):
    (value,) = call(
        name,
        ITEM_PATH,
        "org.freedesktop.DBus.Properties",
        "Get",
        GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", prop)),
    ).unpack()
    return value


def registered_by(pid):
    (items,) = call(
        "org.kde.StatusNotifierWatcher",
        "/StatusNotifierWatcher",
        "org.freedesktop.DBus.Properties",
        "Get",
        GLib.Variant("(ss)", ("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")),
    ).unpack()
    for item in items:
        name = item.split("/", 1)[0]
        (owner,) = call(
            "org.freedesktop.DBus",
            "/org/freedesktop/DBus",
            "org.freedesktop.DBus",
            "GetConnectionUnixProcessID",
            GLib.Variant("(s)", (name,)),
        ).unpack()
        if owner == pid:
            return name
    return None


def main():
    command, arg = sys.argv[1], sys.argv[2]
    if command == "item":
        name = registered_by(int(arg))
        if name is None:
            sys.exit(1)
        print(name)
    elif command == "title":
        print(item_property(arg, "Title"))
    elif command == "tooltip":
        icon, pixmaps, title, text = item_property(arg, "ToolTip")
        print(icon, len(pixmaps), title, text, sep="\n")
    elif command == "menu":
        path = item_property(arg, "Menu")
        _, (_, _, children) = call(
            arg,
            path,
            "com.canonical.dbusmenu",
            "GetLayout",
            GLib.Variant("(iias)", (0, -1, [])),
        ).unpack()
        for _, props, _ in children:
            enabled = props.get("enabled", True)
            print(props.get("label", ""), "enabled" if enabled else "disabled", sep="\t")
    else:
        sys.exit(f"unknown command {command}")


main()
