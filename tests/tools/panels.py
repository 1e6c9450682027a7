"""The status bar of the running program, read over AT-SPI (atspi.sh):

    /usr/bin/python3 panels.py

Prints the text of the clock panel (named 时间) on the first line and that
of the status panel (状态) on the second; ends with status 1 when no
program named Velmora or no such panels are on the accessibility bus.
"""

import sys

import pyatspi


def descendants(node):
    for child in node:
        if child is not None:
            yield child
            yield from descendants(child)


def panels():
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "Velmora":
            continue
        for node in descendants(app):
            if node.getRole() == pyatspi.ROLE_STATUS_BAR:
                return {
                    panel.name: panel.description
                    for panel in node
                    if panel is not None and panel.getRole() == pyatspi.ROLE_LABEL
                }
    return {}


found = panels()
if "时间" not in found or "状态" not in found:
    sys.exit(1)
print(found["时间"])
print(found["状态"])
