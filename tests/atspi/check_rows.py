"""Row–column scanning as a screen reader sees it (run with tests/atspi/rows.ini as the set-up).

Checks: on the category board a lit row is one selected, focused group named by its cards
("Row 1: Quick words, People"); entering it by a switch press makes its first card the selected
button and the group no longer selected.
"""
import subprocess

import pyatspi

from atspitree import find_app, wait_for, walk


def focus_window():
    """Without a window manager the keyboard goes to the window under the pointer."""
    subprocess.run(["xdotool", "mousemove", "--sync", "640", "400"], check=True)


def groups(app):
    # Qt's group role reaches AT-SPI as a panel.
    return [n for n in walk(app) if n.getRoleName() == "panel" and n.name.startswith(("Row ", "Page controls"))]


def selected(node):
    return node.getState().contains(pyatspi.STATE_SELECTED)


def main():
    app = wait_for("the app appears on the accessibility bus", find_app)
    # The home menu is one column, scanned one button at a time; a switch press opens the boards.
    wait_for("the window", lambda: app[0])
    wait_for("the window is the active one", lambda: app[0].getState().contains(pyatspi.STATE_ACTIVE))
    focus_window()
    wait_for("Picture Communication is lit", lambda: [
        n for n in walk(app) if n.getRoleName() == "push button" and n.name == "Picture Communication" and selected(n)])
    subprocess.run(["xdotool", "key", "space"], check=True)
    row = wait_for("a lit row is a selected group", lambda: [g for g in groups(app) if selected(g)])
    names = [g.name for g in row]
    print("lit group:", names, row[0].getRoleName())
    assert names == ["Row 1: Quick words, People"], names
    assert row[0].getState().contains(pyatspi.STATE_FOCUSED), "the lit group has the focus"
    subprocess.run(["xdotool", "key", "space"], check=True)
    card = wait_for("the entered row's first card is the selected button", lambda: [
        n for n in walk(app) if n.getRoleName() == "push button" and n.name == "Quick words" and selected(n)])
    assert not selected(row[0]), "the group is no longer lit"
    print("lit card:", card[0].name)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
