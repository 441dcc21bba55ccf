"""Follows the app's accessibility focus as a screen reader does, with its states kept in the
client's cache from the events the app sends (as Orca keeps them).

Writes {"ready": true} once it listens, then at every focus event one JSON line: when, the
focused object, and what the whole app (covered screens included) reports as focused and as
selected at that moment; and one line for every name change.
Usage: focus_watch.py OUT_FILE
"""
import json
import sys
import time

import pyatspi

from atspitree import walk


def describe(node):
    return {"name": node.name, "role": node.getRoleName(), "path": node.path}


def main():
    out = open(sys.argv[1], "w", buffering=1)

    def on_focus(event):
        seen = time.time()
        try:
            app = event.source.getApplication()
            focused, selected = [], []
            for node in walk(app):
                states = node.getState()
                if states.contains(pyatspi.STATE_FOCUSED):
                    focused.append(describe(node))
                if states.contains(pyatspi.STATE_SELECTED):
                    selected.append(describe(node))
            source = describe(event.source)
            source["focusable"] = event.source.getState().contains(pyatspi.STATE_FOCUSABLE)
            out.write(json.dumps({"time": seen, "source": source, "focused": focused, "selected": selected}) + "\n")
        except Exception as error:  # the tree may change under us; say so, do not stop
            out.write(json.dumps({"time": seen, "error": str(error)}) + "\n")

    def on_name(event):
        out.write(json.dumps({"time": time.time(), "name_changed": event.source.name}) + "\n")

    pyatspi.Registry.registerEventListener(on_focus, "focus:")
    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
    # Keeps the states of every object this client has seen up to date from the app's
    # state-changed events, as a screen reader's cache does.
    pyatspi.Registry.registerEventListener(lambda event: None, "object:state-changed")
    out.write(json.dumps({"ready": True}) + "\n")
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
