"""What a screen reader and the app need before they start, and a bounded wait for it: the display
accepts clients, the accessibility bus is up on the session bus, and its registry answers.

On a cold machine each of these can take seconds to come up; a client started before then fails
at once (Orca: "Cannot start the screen reader because it cannot connect to the Desktop."). The
virtual display must run with -noreset: a server that resets when its last client leaves (the
accessibility bus launcher connects, sets its address on the root window and leaves) refuses the
clients that connect during the reset, and wipes that address too.

Usage as a program: a11ysession.py SECONDS   exit 0 once all is ready, 1 (saying what is not) after
SECONDS.
"""
import subprocess
import sys
import time

# Asks what Orca asks before it starts (its inGraphicalDesktop): whether GDK opens the display.
_DISPLAY_PROBE = ("import gi, sys\n"
                  "gi.require_version('Gdk', '3.0')\n"
                  "from gi.repository import Gdk\n"
                  "sys.exit(0 if Gdk.Display.get_default() else 1)\n")


def display_opens():
    try:
        return subprocess.run([sys.executable, "-c", _DISPLAY_PROBE], capture_output=True, timeout=30).returncode == 0
    except subprocess.TimeoutExpired:
        return False


def bus_is_up():
    """Whether the accessibility bus launcher owns its name. Asked without starting it: a second
    launcher started by D-Bus activation would leave clients of the first one waiting."""
    from gi.repository import Gio, GLib

    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    return session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                             GLib.Variant("(s)", ("org.a11y.Bus",)), GLib.VariantType("(b)"),
                             Gio.DBusCallFlags.NONE, 2000, None).unpack()[0]


def registered_events():
    """The events the accessibility registry's clients listen for; raises while the registry (or
    the bus) does not answer."""
    from gi.repository import Gio, GLib

    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NO_AUTO_START, 2000, None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    try:
        # Started by activation on the accessibility bus the first time it is asked.
        return bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry",
                             "GetRegisteredEvents", None, GLib.VariantType("(a(ss))"),
                             Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    finally:
        bus.close_sync(None)


def _answers(probe):
    try:
        return bool(probe())
    except Exception:
        return False


# In the order they come up; each wait shares what is left of the deadline.
NEEDS = [("the display to accept clients", display_opens),
         ("the accessibility bus", bus_is_up),
         ("the accessibility registry to answer", lambda: registered_events() is not None)]


def wait_ready(seconds, interval=0.2):
    """Waits until every need is met, at most `seconds` in all. Returns None when ready, else what
    was still missing."""
    end = time.monotonic() + seconds
    for what, probe in NEEDS:
        while not _answers(probe):
            if time.monotonic() >= end:
                return what
            time.sleep(interval)
    return None


if __name__ == "__main__":
    missing = wait_ready(float(sys.argv[1]))
    if missing:
        print(f"FAIL: timed out after {sys.argv[1]} s waiting for {missing}")
        sys.exit(1)
