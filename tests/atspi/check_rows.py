"""Row–column scanning as a screen reader hears it (run with tests/atspi/rows.ini as the set-up).

Checks: on the category board a lit row is one selected, focused group named by its cards
("Row 1: Quick words, People"), and each next row is told with a focus event of its own although
one frame shows them all; entering a row by a switch press makes its first card the selected
button and the group no longer selected.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

from atspitree import find_app, wait_for, walk

HERE = os.path.dirname(os.path.abspath(__file__))


def groups(app):
    # Qt's group role reaches AT-SPI as a panel.
    return [n for n in walk(app) if n.getRoleName() == "panel" and n.name.startswith(("Row ", "Page controls"))]


def selected(node):
    return node.getState().contains(pyatspi.STATE_SELECTED)


def lit_group(app, name):
    return [g for g in groups(app) if g.name == name and selected(g)]


def focus_events(path):
    with open(path) as f:
        return [json.loads(line)["source"]["name"] for line in f if '"source"' in line]


def main():
    app = wait_for("the app appears on the accessibility bus", find_app)
    wait_for("the window is the active one", lambda: app[0].getState().contains(pyatspi.STATE_ACTIVE))
    watch_file = tempfile.mktemp(suffix=".jsonl")
    watcher = subprocess.Popen([sys.executable, os.path.join(HERE, "focus_watch.py"), watch_file])
    try:
        wait_for("the focus watcher listens", lambda: os.path.exists(watch_file) and open(watch_file).read())
        # Without a window manager the keyboard goes to the window under the pointer.
        subprocess.run(["xdotool", "mousemove", "--sync", "640", "400"], check=True)
        # The home menu is one column, scanned one button at a time; a switch press opens the boards.
        wait_for("Picture Communication is lit", lambda: [
            n for n in walk(app) if n.getRoleName() == "push button" and n.name == "Picture Communication" and selected(n)])
        subprocess.run(["xdotool", "key", "space"], check=True)
        first = wait_for("a lit row is a selected group", lambda: lit_group(app, "Row 1: Quick words, People"))[0]
        assert first.getState().contains(pyatspi.STATE_FOCUSED), "the lit group has the focus"
        print("lit group:", first.name, first.getRoleName())
        second = wait_for("the next row is lit", lambda: lit_group(app, "Row 2: Feelings, Food"))[0]
        print("then:", second.name)
        told = wait_for("each row is told with a focus event", lambda: [
            n for n in focus_events(watch_file) if n.startswith("Row ")] == ["Row 1: Quick words, People",
                                                                              "Row 2: Feelings, Food"]
            and focus_events(watch_file), 5)
        print("focus events:", told)
        subprocess.run(["xdotool", "key", "space"], check=True)
        card = wait_for("the entered row's first card is the selected button", lambda: [
            n for n in walk(app) if n.getRoleName() == "push button" and n.name == "Feelings" and selected(n)])
        assert not selected(second), "the group is no longer lit"
        print("lit card:", card[0].name)
    finally:
        watcher.kill()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
