"""Follows the app's accessibility focus as a screen reader does: it keeps which objects are
focused and selected from the state changes the app sends, in their order (as Orca keeps them),
never reading them back later, when the app may have moved on.

Writes {"ready": true} once it listens, then at every focus event one JSON line: when, the
focused object (and whether it is focusable and showing when read back), and which objects the
app has told it are focused and selected at that moment; and one line for every name change.
Usage: focus_watch.py OUT_FILE
"""
import json
import sys
import time

import pyatspi


def describe(node):
    return {"name": node.name, "role": node.getRoleName(), "path": node.path}


def main():
    out = open(sys.argv[1], "w", buffering=1)
    states = {"focused": {}, "selected": {}}  # path -> description, per state

    def on_state(event):
        kept = states[event.type.split(":")[-1]]
        if event.detail1:
            kept[event.source.path] = describe(event.source)
        else:
            kept.pop(event.source.path, None)

    def on_focus(event):
        seen = time.time()
        try:
            source = describe(event.source)
            # Read back, so possibly after the app moved on: a control no longer showing by then
            # (its screen was covered or closed) cannot tell whether it was focusable.
            state = event.source.getState()
            source["focusable"] = state.contains(pyatspi.STATE_FOCUSABLE)
            source["showing"] = state.contains(pyatspi.STATE_SHOWING)
            out.write(json.dumps({"time": seen, "source": source, "focused": list(states["focused"].values()),
                                  "selected": list(states["selected"].values())}) + "\n")
        except Exception as error:  # the object may be gone already; say so, do not stop
            out.write(json.dumps({"time": seen, "error": str(error)}) + "\n")

    def on_name(event):
        out.write(json.dumps({"time": time.time(), "name_changed": event.source.name}) + "\n")

    pyatspi.Registry.registerEventListener(on_state, "object:state-changed:focused")
    pyatspi.Registry.registerEventListener(on_state, "object:state-changed:selected")
    pyatspi.Registry.registerEventListener(on_focus, "focus:")
    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
    out.write(json.dumps({"ready": True}) + "\n")
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
