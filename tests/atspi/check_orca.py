"""Runs the real app beside the real screen reader (Orca) and checks what Orca would say.

Runs inside a display, a private D-Bus session and a private process namespace (run_orca.sh).
Starts the accessibility bus, Orca (speech and braille off, its debug log read as it is
written, its settings in a private HOME), a focus watcher (focus_watch.py) and the app, then
walks the main road, pressing through AT-SPI once Orca has spoken, and reads Orca's
"SPEECH OUTPUT" lines, which must come consecutive and in this order:
  the app's name when it starts, then the home menu's three names in scan order;
  after a press on "Picture Communication": "Category Selection", then the first page's
  categories; after a press on the first category: its name (the symbol board's title), then its
  first symbols' words; after the symbol board's home control: "Category Selection"; after the
  category board's home control: "Orvanel".
At every focus event the watcher tells, from the state changes the app sent, which objects are
focused and selected: only the focused object may be focused, and a focused control must be focusable
and the only selected object. Between two scan steps the app sends no name change.
Prints what Orca said at each step and the time from each focus event to Orca's speech line.
"""
import datetime
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import tty

from a11ysession import registered_events, wait_ready
from atspitree import poll, walk

HERE = os.path.dirname(os.path.abspath(__file__))
STEP_DEADLINE = 20.0  # seconds for one expectation; a scan step is 2 s
START_DEADLINE = 40.0  # Orca and the app starting on a busy machine
ORCA_STARTS = 3  # an Orca that ends before it listens is started again, this many times in all
HOME_ITEMS = ["Picture Communication", "Xylophone", "Settings"]


class Failure(Exception):
    pass


def wait_until(what, probe, deadline):
    value = poll(probe, deadline)
    if not value:
        raise Failure(f"timed out waiting for {what}")
    return value


class OrcaLog:
    """Orca's debug log, read as Orca writes it; what Orca would speak, in order.

    Orca writes its log through Python's default buffering, in blocks for a file but line by
    line for a terminal: so the log file given to Orca is a pseudo-terminal, copied to a file.
    """

    # The utterance is quoted; Orca may append the voice's name and settings after it.
    speech_line = re.compile(r"^(\d\d):(\d\d):(\d\d)\.(\d+) - SPEECH OUTPUT: '(.*?)'(?: voice=\S+)?(?:\{.*\})?\s*$")

    def __init__(self, copy_path):
        self._master, self._slave = os.openpty()
        tty.setraw(self._slave)  # no translation of line ends
        self.device = os.ttyname(self._slave)
        self._copy = open(copy_path, "wb")
        self._lock = threading.Lock()
        self._speech = []  # (epoch seconds, text)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while True:
            try:
                data = os.read(self._master, 65536)
            except OSError:
                return
            if not data:
                return
            self._copy.write(data)
            self._copy.flush()
            pending += data
            *lines, pending = pending.split(b"\n")
            with self._lock:
                for raw in lines:
                    line = raw.decode("utf-8", "replace")
                    m = self.speech_line.match(line)
                    if m:
                        self._speech.append((self._stamp(*m.groups()[:4]), m.group(5)))

    @staticmethod
    def _stamp(h, mi, s, frac):
        now = datetime.datetime.now()
        stamp = now.replace(hour=int(h), minute=int(mi), second=int(s), microsecond=int(frac[:6].ljust(6, "0")))
        if stamp - now > datetime.timedelta(hours=12):  # logged before midnight, read after it
            stamp -= datetime.timedelta(days=1)
        return stamp.timestamp()

    def speech(self):
        with self._lock:
            return list(self._speech)

    def expect(self, since, title, names):
        """Waits until Orca has said, from speech line `since` on, a line naming `title`, then
        one line for each of `names`, consecutive and in order. Returns the next line's index."""
        def after_title():
            lines = self.speech()
            return next((i + 1 for i in range(since, len(lines)) if title in lines[i][1]), None)

        at = wait_until(f'Orca to say "{title}"', after_title, STEP_DEADLINE) - 1
        print(f'  "{self.speech()[at][1]}"')
        for name in names:
            at += 1
            wait_until(f'Orca to say "{name}"', lambda: len(self.speech()) > at, STEP_DEADLINE)
            said = self.speech()[at][1]
            print(f'  "{said}"')
            if name not in said:
                raise Failure(f'expected Orca to say "{name}" next, it said "{said}" '
                              f'(a scan step not announced, or in the wrong order)')
        return at + 1


class FocusLog:
    """The focus watcher's events, read as they come."""

    def __init__(self, path):
        self.path = path

    def events(self):
        if not os.path.exists(self.path):
            return []
        with open(self.path, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.endswith("\n")]


def orca_listens():
    """Whether Orca listens for window events yet, as the accessibility registry knows."""
    return any(name.lower().startswith("window:destroy") for _, name in registered_events())


def showing_button(app, name):
    import pyatspi

    for node in walk(app):
        if (node.getRoleName() == "push button" and node.name == name
                and node.getState().contains(pyatspi.STATE_SHOWING)):
            return node
    return None


def press(app, name):
    node = wait_until(f'a shown button "{name}"', lambda: showing_button(app, name), STEP_DEADLINE)
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    action.doAction(names.index("press"))


def ticks_of(events, names, since):
    """Times of the scan steps that lit one of `names` from `since` on."""
    return [e["time"] for e in events
            if "source" in e and e["source"]["role"] == "push button" and e["source"]["name"] in names
            and e["time"] >= since]


def just_after_next_tick(ticks):
    """Waits until just after the next scan step of a screen whose steps came at `ticks`.

    A covered screen keeps scanning unseen; when uncovered, its next step may follow its title at
    once and take the focus before a busy screen reader has spoken the title. Going back just
    after a step gives the title a whole period."""
    period = statistics.median(b - a for a, b in zip(ticks, ticks[1:]))
    now = time.time()
    following = ticks[-1] + period * (int((now - ticks[-1]) / period) + 1)
    time.sleep(following + 0.2 - now)


def check_focus_states(events):
    """At every focus event, as the app's state changes told it: only its source is focused; a
    focused control is focusable and the only selected object. No name changes between two scan
    steps."""
    problems = []
    for e in events:
        if "source" not in e:
            continue
        source = e["source"]
        label = f'focus on {source["role"]} "{source["name"]}"'
        if [f["path"] for f in e["focused"]] != [source["path"]]:
            problems.append(f'{label}: focused are {[(f["role"], f["name"]) for f in e["focused"]]}')
        # Read back after the event: a control that has left the screen by then tells nothing.
        if not source["focusable"] and source.get("showing", True):
            problems.append(f"{label}: not focusable")
        if source["role"] == "push button" and [s["path"] for s in e["selected"]] != [source["path"]]:
            problems.append(f'{label}: selected are {[s["name"] for s in e["selected"]]}')
    # A scan step changes what is lit, never a name: a screen reader processes every name change
    # it is sent, and a flood of them at each step makes it fall behind and skip steps.
    last = None
    for e in events:
        if "source" in e:
            last = e["source"]["role"]
        elif "name_changed" in e and last == "push button":
            following = next((f for f in events if "source" in f and f["time"] > e["time"]), None)
            if following and following["source"]["role"] == "push button":
                problems.append(f'name of "{e["name_changed"]}" sent again between two scan steps')
    return problems


def report_latency(events, speech):
    """Time from each focus event seen by the watcher to Orca's speech line that names it."""
    delays = []
    for e in events:
        if "source" not in e or not e["source"]["name"]:
            continue
        for stamp, said in speech:
            if stamp >= e["time"] - 0.005 and e["source"]["name"] in said:
                delays.append((stamp - e["time"]) * 1000)
                break
    if delays:
        delays.sort()
        print(f"focus event to Orca's speech line: median {statistics.median(delays):.0f} ms, "
              f"min {delays[0]:.0f} ms, max {delays[-1]:.0f} ms over {len(delays)} events")


def start(cmd, log_path, env):
    return subprocess.Popen(cmd, stdout=open(log_path, "wb"), stderr=subprocess.STDOUT, env=env,
                            start_new_session=True)


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def start_orca(orca, work, env):
    """Starts Orca and waits until it listens, START_DEADLINE in all. An Orca that ends before then
    (as when the display or the registry did not answer it in time) is started again, at most
    ORCA_STARTS times; its own words are printed each time, and are the failure when no start
    succeeds."""
    end = time.monotonic() + START_DEADLINE
    said = []
    for attempt in range(1, ORCA_STARTS + 1):
        out = os.path.join(work, f"orca.out.{attempt}")
        process = start(["orca", "--disable=speech,braille", f"--debug-file={orca.device}"], out, env)
        outcome = poll(lambda: "ended" if process.poll() is not None else orca_listens() and "listens",
                       max(0.0, end - time.monotonic()))
        if outcome == "listens":
            return process
        if outcome is None:
            stop(process)
            raise Failure(f"timed out waiting for Orca to listen ({START_DEADLINE:.0f} s from its first start)")
        words = open(out, encoding="utf-8", errors="replace").read().strip() or f"exit status {process.returncode}"
        said.append(f"start {attempt}: {words}")
        print(f"Orca ended before it listened: {words}")
    raise Failure(f"Orca ended before it listened, {ORCA_STARTS} starts in a row:\n    " + "\n    ".join(said))


def walk_main_road(app_binary, orca, focus):
    import pyatspi

    def find_app():
        return next((a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.name == "Orvanel"), None)

    catalogue = json.load(open(os.path.join(os.path.dirname(app_binary), "lib", "assets", "english_category.json"),
                               encoding="utf-8"))
    categories = [c["name"] for c in catalogue["categories"]][:4]
    category = catalogue["categories"][0]
    words = [", ".join(str(t) for t in s["text"]) for s in category["imageIds"]][:3]

    marks = {"start": time.time()}
    print("the app starts:")
    at = orca.expect(0, "Orvanel", [])
    print("the home menu scans:")
    at = orca.expect(at, HOME_ITEMS[0], HOME_ITEMS[1:])
    app = wait_until("the app on the accessibility bus", find_app, START_DEADLINE)

    # Each press comes once Orca has spoken, as a listening user would press.
    print("a press on Picture Communication opens the category board:")
    marks["board"] = time.time()
    mark = len(orca.speech())
    press(app, "Picture Communication")
    orca.expect(mark, "Category Selection", categories)

    print(f'a press on "{category["name"]}" opens its symbol board:')
    mark = len(orca.speech())
    press(app, category["name"])
    # The card is chosen first; its board opens a second later, titled with its name.
    orca.expect(mark, category["name"], words)

    print("Home on the symbol board goes back to the category board:")
    just_after_next_tick(ticks_of(focus.events(), categories, marks["board"]))
    mark = len(orca.speech())
    press(app, "Home")
    orca.expect(mark, "Category Selection", [])

    print("Home on the category board goes back to the home menu:")
    just_after_next_tick(ticks_of(focus.events(), HOME_ITEMS, marks["start"]))
    mark = len(orca.speech())
    press(app, "Home")
    orca.expect(mark, "Orvanel", [])



def check_client_view(orca, focus):
    """What a client that keeps states read at every focus event, checked after the walk (also
    after a failed one: it often tells why Orca fell behind)."""
    time.sleep(0.5)  # the watcher writes its last event
    events = focus.events()
    problems = check_focus_states(events)
    if not problems:
        print(f"focus and selected states right at all {sum('source' in e for e in events)} focus events")
    report_latency(events, orca.speech())
    return problems


def main():
    app_binary = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="orvanel-orca-")
    home = os.path.join(work, "home")
    env = dict(os.environ)
    env.update({
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_RUNTIME_DIR": os.path.join(work, "run"),
    })
    for d in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        os.makedirs(env[d])
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    os.environ.update(env)  # pyatspi in this process talks to the same buses

    processes = []
    orca = None
    status = 1
    try:
        processes.append(start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                               os.path.join(work, "bus.log"), env))
        missing = wait_ready(START_DEADLINE)
        if missing:
            raise Failure(f"timed out waiting for {missing}")

        orca = OrcaLog(os.path.join(work, "orca-debug.log"))
        processes.append(start_orca(orca, work, env))

        watch_file = os.path.join(work, "focus.jsonl")
        processes.append(start(["/usr/bin/python3", os.path.join(HERE, "focus_watch.py"), watch_file],
                               os.path.join(work, "watch.log"), env))
        focus = FocusLog(watch_file)
        wait_until("the focus watcher to listen", lambda: any("ready" in e for e in focus.events()), START_DEADLINE)

        app_env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        processes.append(start([app_binary], os.path.join(work, "app.log"), app_env))

        failures = []
        try:
            walk_main_road(app_binary, orca, focus)
        except Failure as failure:
            failures.append(str(failure))
        failures += check_client_view(orca, focus)
        if failures:
            raise Failure("\n  ".join(failures))
        print("1 passed, 0 failed")
        status = 0
    except Failure as failure:
        print(f"FAIL: {failure}")
    finally:
        for p in reversed(processes):
            stop(p)
        if status != 0:
            for name in ("app.log", *sorted(n for n in os.listdir(work) if n.startswith("orca.out")), "watch.log"):
                path = os.path.join(work, name)
                if os.path.exists(path) and os.path.getsize(path):
                    print(f"--- {name} ---")
                    print(open(path, encoding="utf-8", errors="replace").read()[-4000:])
            if orca:
                print("--- what Orca said ---")
                for _, text in orca.speech():
                    print(f"  {text}")
            print(f"(everything is kept in {work})")
        else:
            shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
