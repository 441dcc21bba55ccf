"""Reads the caregiver's set-up window (the app started with --setup) through AT-SPI, as a screen
reader would: a dialog named "Set up Orvanel" over the app, every control named and tied to its
label, the buttons pressable; Cancel closes it and leaves the app as it was.
"""
import sys

import pyatspi

from atspitree import find_app, wait_for, walk


def dialog_of(app):
    for node in walk(app):
        if node.getRoleName() == "dialog" and node.name == "Set up Orvanel":
            return node
    return None


def labels_of(node):
    return [r.getTarget(i).name for r in node.getRelationSet()
            if r.getRelationType() == pyatspi.RELATION_LABELLED_BY for i in range(r.getNTargets())]


def main():
    app = wait_for("the app appears on the accessibility bus", find_app)
    dialog = wait_for('the dialog "Set up Orvanel"', lambda: dialog_of(app))
    nodes = list(walk(dialog))
    expected = {
        "spin button": ["Time each position stays lit", "Extra time on the first position",
                        "Hold time before a press counts", "Ignore presses after one that counted for"],
        "combo box": ["Act:", "Language:", "Symbols per page:", "Counts for:"],
        "check box": ["Two switches: one moves the highlight, the other selects", "Frequent words first"],
        "push button": ["Save", "Cancel", "Standard settings", "Forget the counts…"],
    }
    faults = []
    for role, names in expected.items():
        found = [n for n in nodes if n.getRoleName() == role]
        for name in names:
            # A combo box's own name is its current choice; its label names what it is.
            if not any(name == n.name or name in labels_of(n) for n in found):
                faults.append(f'{role} "{name}"')
        for n in found:
            print(f"{role}: {n.name!r} labelled by {labels_of(n)}")
    if not any(n.name.startswith("Try the switch here") for n in nodes):
        faults.append('the area "Try the switch here"')
    if faults:
        print("FAIL: not found or not named:", ", ".join(faults))
        sys.exit(1)

    cancel = next(n for n in nodes if n.getRoleName() == "push button" and n.name == "Cancel")
    action = cancel.queryAction()
    action.doAction([action.getName(i).lower() for i in range(action.nActions)].index("press"))
    wait_for("the dialog closes on Cancel", lambda: dialog_of(app) is None or None)
    home = wait_for("the home menu is there", lambda: [n.name for n in walk(app) if n.getRoleName() == "push button"])
    assert "Picture Communication" in home, home
    print("Cancel closed the dialog; home menu:", home)


if __name__ == "__main__":
    main()
