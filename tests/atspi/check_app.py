"""Reads the running app through AT-SPI, as a screen reader or the system's switch access would.

Checks: the home menu's buttons are named; the lit button reports the selected state after a scan
tick; pressing a button through AT-SPI opens its screen.
"""
import sys
import time

import pyatspi

DEADLINE = 30.0  # seconds for the app to appear and for each expectation


def wait_for(what, probe, timeout=DEADLINE):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            value = probe()
        except Exception:  # the tree may be changing under us
            value = None
        if value:
            return value
        time.sleep(0.1)
    print(f"FAIL: {what}")
    sys.exit(1)


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name in ("orvanel", "Orvanel"):
            return app
    return None


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def buttons(app):
    return {n.name: n for n in walk(app) if n.getRoleName() == "push button" and n.name}


def main():
    app = wait_for("the app appears on the accessibility bus", find_app)
    home = ["Picture Communication", "Xylophone", "Settings", "About Us"]
    found = wait_for("the home menu's buttons are named", lambda: all(n in buttons(app) for n in home) and buttons(app))
    print("home menu buttons:", sorted(found))

    def lit():
        return [name for name, node in buttons(app).items() if node.getState().contains(pyatspi.STATE_SELECTED)]

    first = wait_for("a scan tick marks one button selected", lambda: lit())
    print("lit after a tick:", first)
    assert len(first) == 1 and first[0] in home[:3], first
    second = wait_for("the next tick moves the selected state", lambda: lit() and lit() != first and lit())
    print("lit after the next tick:", second)

    settings = buttons(app)["Settings"]
    action = settings.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    assert "Press" in names or "press" in names, names
    action.doAction(names.index("Press") if "Press" in names else names.index("press"))
    wait_for("pressing Settings through AT-SPI opens the settings menu", lambda: "2 seconds" in buttons(app))
    print("opened by an AT-SPI press:", sorted(buttons(app)))
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
