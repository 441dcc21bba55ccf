"""Reads the running app through AT-SPI, as a screen reader or the system's switch access would.

Checks: the window is an active frame named "Orvanel"; the home menu's buttons are named; the lit button reports the selected state after a scan
tick; pressing a button through AT-SPI opens its screen. Then, by presses only, Tamil is chosen in
the language menu (the real speech engine must offer "ta-IN"), and the Tamil catalogue's first
category and its symbol board are read: card names in Tamil, and the lit card after a tick.
"""
import sys
import time

import pyatspi

from atspitree import find_app, wait_for, walk


def buttons(app):
    return {n.name: n for n in walk(app) if n.getRoleName() == "push button" and n.name}


def press(app, name):
    node = wait_for(f'a button "{name}"', lambda: buttons(app).get(name))
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    action.doAction(names.index("press"))


def showing(app, name):
    """A button of that name that is on screen (covered screens stay in the tree, hidden)."""
    node = buttons(app).get(name)
    return node is not None and node.getState().contains(pyatspi.STATE_SHOWING)


def main():
    app = wait_for("the app appears on the accessibility bus", find_app)
    # A screen reader names the window when the app starts and follows it only while active.
    window = wait_for("the app's window", lambda: app[0])
    assert (window.getRoleName(), window.name) == ("frame", "Orvanel"), (window.getRoleName(), window.name)
    wait_for("the window is the active one", lambda: window.getState().contains(pyatspi.STATE_ACTIVE))
    print("window:", window.getRoleName(), window.name, "(active)")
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
    print("opened by an AT-SPI press: the settings menu")

    press(app, "Language")
    wait_for("the language menu opens", lambda: showing(app, "Tamil"))
    press(app, "Tamil")
    # The engine starts in the background; Tamil is taken once it lists "ta-IN".
    time.sleep(1)
    tamil_category = "விரைவுச் சொற்கள்"
    deadline = time.monotonic() + 90
    while True:
        press(app, "Back to Home Screen")
        wait_for("back on the settings menu", lambda: showing(app, "2 seconds"))
        press(app, "Back")
        wait_for("back on the home menu", lambda: showing(app, "Picture Communication"))
        press(app, "Picture Communication")
        wait_for("the category board opens", lambda: showing(app, "Next page"))
        if wait_for("the board's cards", lambda: [n for n in buttons(app) if showing(app, n)], 10) and showing(app, tamil_category):
            break
        if time.monotonic() > deadline:
            print("FAIL: the Tamil catalogue never came (does the speech engine offer ta-IN?)")
            sys.exit(1)
        # Not Tamil yet: the engine was still starting (its dialog closes by itself). Try again.
        press(app, "Home")
        wait_for("home again", lambda: showing(app, "Settings"))
        time.sleep(6)
        press(app, "Settings")
        wait_for("the settings menu", lambda: showing(app, "Language"))
        press(app, "Language")
        wait_for("the language menu", lambda: showing(app, "Tamil"))
        press(app, "Tamil")
        time.sleep(2)
    print("category board in Tamil:", sorted(n for n in buttons(app) if showing(app, n)))

    press(app, tamil_category)
    words = ["ஆம்", "இல்லை", "உதவி", "நிறுத்து"]
    wait_for("the symbol board shows the Tamil words", lambda: all(showing(app, w) for w in words))
    print("symbol board:", words)
    lit_word = wait_for("a tick lights a symbol card", lambda: [w for w in words if buttons(app)[w].getState().contains(pyatspi.STATE_SELECTED)])
    print("lit on the symbol board:", lit_word)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
