"""Helpers shared by the AT-SPI checks: walking the accessibility tree and waiting for it."""
import time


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
