"""Helpers shared by the AT-SPI checks: walking the accessibility tree and waiting for it."""
import sys
import time

DEADLINE = 30.0  # seconds for the app to appear and for each expectation


def walk(node):
    """The node and all its descendants."""
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def poll(probe, timeout, interval=0.05):
    """The first true value `probe` returns within `timeout` seconds, else None. An exception
    counts as no value yet: the tree may be changing under us."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            value = probe()
        except Exception:
            value = None
        if value:
            return value
        time.sleep(interval)
    return None


def wait_for(what, probe, timeout=DEADLINE):
    """What `probe` gives within `timeout` seconds; else says what was missing and fails the check."""
    value = poll(probe, timeout, interval=0.1)
    if not value:
        print(f"FAIL: {what}")
        sys.exit(1)
    return value


def find_app():
    """The running app on the accessibility bus, or None."""
    import pyatspi

    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name in ("orvanel", "Orvanel"):
            return app
    return None
