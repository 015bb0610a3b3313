#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads a running application through AT-SPI, as a screen reader does.

a11y_tree.py APP               prints its accessible tree, one line per object: "role | name | states"
a11y_tree.py APP PANEL BUTTON  first presses the radio button named BUTTON inside the panel named PANEL
"""
import sys
import time

import pyatspi


def walk(node, depth, out):
    try:
        states = node.getState()
        flags = [name for name, state in (("checked", pyatspi.STATE_CHECKED), ("focusable", pyatspi.STATE_FOCUSABLE),
                                          ("showing", pyatspi.STATE_SHOWING),
                                          ("sensitive", pyatspi.STATE_SENSITIVE)) if states.contains(state)]
        out.append("%s%s | %s | %s" % ("  " * depth, node.getRoleName(), node.name, ",".join(flags)))
        for child in node:
            if child is not None:
                walk(child, depth + 1, out)
    except Exception as error:  # an object that vanished while we looked
        out.append("%s<gone: %s>" % ("  " * depth, error))


def press(node, panel, button):
    for child in node:
        if child is None:
            continue
        if child.getRoleName() == "panel" and child.name == panel:
            for item in child:
                if item is not None and item.name == button:
                    action = item.queryAction()
                    for i in range(action.nActions):
                        if action.getName(i).lower() in ("press", "click", "toggle", "check", "select"):
                            action.doAction(i)
                            return True
                    print("actions of %s: %s" % (button, [action.getName(i) for i in range(action.nActions)]),
                          file=sys.stderr)
        if press(child, panel, button):
            return True
    return False


def main():
    wanted = sys.argv[1]
    deadline = time.time() + 15
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == wanted:
                lines = []
                walk(app, 0, lines)
                if any("push button | " in line for line in lines):
                    if len(sys.argv) == 4:
                        if not press(app, sys.argv[2], sys.argv[3]):
                            print("nothing to press", file=sys.stderr)
                            return 1
                        time.sleep(0.5)
                        lines = []
                        walk(app, 0, lines)
                    print("\n".join(lines))
                    return 0
        time.sleep(0.3)
    print("no accessible application named %r" % wanted, file=sys.stderr)
    return 1


sys.exit(main())
