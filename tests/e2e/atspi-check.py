"""What a screen reader finds in the running program, read over AT-SPI.

    /usr/bin/python3 atspi-check.py TITLE

The program's list holds one entry titled TITLE, due a few seconds after the
start. The script finds the window's controls by name and role, the labels
that name the fields, the entry's list item and the status panels; then it
listens until the panels and the item have told of their changes: the clock
going on, and the entry falling due. Prints one "ok - ..." line per check and
ends with status 1 at the first failure.
"""

import re
import sys
import time

import pyatspi
from gi.repository import GLib

TIME = r"\d\d:\d\d:\d\d"
DATE_TIME = r"\d{4}-\d\d-\d\d " + TIME


def role_name(role):
    return str(role).removeprefix("ROLE_").lower().replace("_", " ")


def fail(message):
    print("FAILED - " + message, file=sys.stderr)
    sys.exit(1)


def ok(message):
    print("ok - " + message)


def descendants(node):
    for child in node:
        if child is not None:
            yield child
            yield from descendants(child)


def until(seconds, look):
    """Calls look until it gives something other than None, for at most
    `seconds`; gives that, or None."""
    deadline = time.monotonic() + seconds
    while True:
        found = look()
        if found is not None or time.monotonic() > deadline:
            return found
        time.sleep(0.1)


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def find(app, name, role):
    """The one object under app with this name and role."""

    def look():
        hits = [a for a in descendants(app) if a.name == name and a.getRole() == role]
        return hits[0] if len(hits) == 1 else None

    found = until(10, look)
    if found is None:
        fail(f"no single {role_name(role)} named {name!r}")
    return found


def labelled_by(field):
    return [
        relation.getTarget(i)
        for relation in field.getRelationSet()
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
        for i in range(relation.getNTargets())
    ]


def main():
    title = sys.argv[1]

    app = until(20, lambda: application("Velmora"))
    if app is None:
        fail("no application named Velmora on the accessibility bus")
    ok("the program is on the accessibility bus as Velmora")

    # The program sends events only of the kinds that someone listens to, and
    # learns of a new listener once it is on the bus itself. Listening starts
    # before the checks, so that no change during them is missed.
    told = []

    def record(event):
        told.append((event.source.name, event.source.getRole(), event.source.description))

    pyatspi.Registry.registerEventListener(record, "object:property-change:accessible-description")

    for name, role, label in [
        ("标题", pyatspi.ROLE_TEXT, "标题："),
        ("时间", pyatspi.ROLE_SPIN_BUTTON, "时间："),
        ("铃声", pyatspi.ROLE_TEXT, "铃声："),
    ]:
        field = find(app, name, role)
        labels = [(a.name, a.getRole()) for a in labelled_by(field)]
        if labels != [(label, pyatspi.ROLE_LABEL)]:
            fail(f"{name!r} is labelled by {labels}, not by the label {label!r}")
        ok(f"the {role_name(role)} {name!r} is labelled by {label!r}")

    for name in ["保存", "隐藏", "选择铃声文件"]:
        find(app, name, pyatspi.ROLE_PUSH_BUTTON)
        ok(f"the push button {name!r} is there")

    item = find(app, title, pyatspi.ROLE_LIST_ITEM)
    if not re.fullmatch("状态:还未报时 " + DATE_TIME, item.description):
        fail(f"the list item is described as {item.description!r}")
    ok(f"the list item {title!r} is described as {item.description!r}")

    for name in ["时间", "状态"]:
        panel = find(app, name, pyatspi.ROLE_LABEL)
        if panel.parent.getRole() != pyatspi.ROLE_STATUS_BAR:
            fail(f"the panel {name!r} is not in the status bar")
    clock = find(app, "时间", pyatspi.ROLE_LABEL)
    # The clock is shown from the first tick on, a second after the start.
    if until(5, lambda: re.fullmatch(TIME, clock.description)) is None:
        fail(f"the clock panel is described as {clock.description!r}")
    ok(f"the status bar's panels are named 时间 and 状态; the clock reads {clock.description}")

    # The changes each panel and the item are to tell of.
    wanted = {
        "the clock panel tells each new time": lambda name, role, text: (
            name == "时间" and role == pyatspi.ROLE_LABEL and re.fullmatch(TIME, text)
        ),
        "the status panel tells of the chime": lambda name, role, text: (
            name == "状态" and role == pyatspi.ROLE_LABEL and title in text
        ),
        "the list item tells that its entry was announced": lambda name, role, text: (
            name == title
            and role == pyatspi.ROLE_LIST_ITEM
            and re.fullmatch("状态:已经报时 " + DATE_TIME, text)
        ),
    }
    seen = set()

    def check():
        for what, matches in wanted.items():
            if what not in seen and any(matches(*t) for t in told):
                seen.add(what)
                ok(what)
        if len(seen) == len(wanted):
            pyatspi.Registry.stop()
        return True

    GLib.timeout_add(100, check)
    GLib.timeout_add_seconds(30, pyatspi.Registry.stop)
    pyatspi.Registry.start()
    missing = [what for what in wanted if what not in seen]
    if missing:
        fail(f"not told within 30 s: {'; '.join(missing)}; told: {told[-5:]}")


main()
