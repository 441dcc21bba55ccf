#!/usr/bin/python3
"""Auditory scanning in the real app with the real speech engine.

Runs the app (under the virtual display this is started in) with a set-up file that turns cues on
and a private speech-dispatcher writing its audio to a file and its log at level 5. Scans the home
menu for over 12 s, then presses the switch (Space) three times: on the home menu's "Picture
Communication", then as a category's cue is heard, then as a symbol's cue is heard. The service's log must
show one cue per tick with the names in order, on a connection of their own at a faster rate and a
lower volume than the words, and the chosen symbol's words after its cue with no cue between.
Exit 77 (skipped) only where speech-dispatcher, espeak-ng or xdotool is missing.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
HOME_NAMES = ["Picture Communication", "Xylophone", "Settings"]
LINE = re.compile(r"^\[\w+ \w+ +\d+ (\d+):(\d+):(\d+) \d+ : (\d+)\] speechd:\s+(\d+):DATA:\|(.*)$")


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


def fail(why, said=None):
    print("FAIL: " + why)
    if said:
        for t, client, text in said:
            print("  %8.3f %-5s %s" % (t, client, text))
    sys.exit(1)


class Log:
    """What the speech service was told, by connection ("main", "cues"), with times in seconds."""

    def __init__(self, path):
        self.path = path

    def read(self):
        clients = {}  # connection number -> role
        speaking = {}  # connection number -> text lines gathered since "speak"
        said, commands = [], []
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
        except OSError:
            return said, commands
        for line in lines:
            m = LINE.match(line.rstrip("\n"))
            if not m:
                continue
            h, mi, s, us, fd, data = m.groups()
            t = int(h) * 3600 + int(mi) * 60 + int(s) + int(us) / 1e6
            name = re.match(r'SET SELF CLIENT_NAME "?[^:]*:([^:]*):([^"]*)"?', data)
            if name:
                clients[fd] = name.group(2) if name.group(1) == "Orvanel" else None
                continue
            role = clients.get(fd)
            if role is None:
                continue
            if fd in speaking:
                if data == ".":
                    said.append((t, role, " ".join(speaking.pop(fd))))
                else:
                    speaking[fd].append(data)
            elif data.lower() == "speak":
                speaking[fd] = []
            else:
                commands.append((t, role, data))
        return said, commands


def main():
    app, data = sys.argv[1], sys.argv[2]
    daemon = shutil.which("speech-dispatcher")
    if not daemon or not os.path.isdir("/etc/speech-dispatcher"):
        skip("speech-dispatcher is not installed (tools/install-deps.sh installs it)")
    if not shutil.which("espeak-ng") or not os.path.exists("/usr/lib/speech-dispatcher-modules/sd_espeak-ng"):
        skip("espeak-ng or its speech-dispatcher module is not installed")
    if not shutil.which("xdotool") or not os.environ.get("DISPLAY"):
        skip("needs xdotool and a display (run under xvfb-run)")

    root = tempfile.mkdtemp(prefix="orvanel-cues-")
    env = dict(os.environ)
    for key, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                     ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "run")):
        env[key] = os.path.join(root, sub)
        os.makedirs(env[key], exist_ok=True)
    os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
    env.pop("SPEECHD_ADDRESS", None)
    env["QT_QPA_PLATFORM"] = "xcb"
    speechd = os.path.join(env["XDG_CONFIG_HOME"], "speech-dispatcher")
    shutil.copytree("/etc/speech-dispatcher", speechd, symlinks=True)
    with open(os.path.join(speechd, "speechd.conf"), "a") as conf:
        conf.write('\nAudioOutputMethod "alsa"\nAudioALSADevice "file:\'%s\',raw"\nLogLevel 5\n'
                   % os.path.join(root, "tts.raw"))
    os.makedirs(os.path.join(env["XDG_CONFIG_HOME"], "orvanel"))
    with open(os.path.join(env["XDG_CONFIG_HOME"], "orvanel", "orvanel.ini"), "w") as ini:
        ini.write("[cues]\nenabled=true\n")
    log = Log(os.path.join(env["XDG_RUNTIME_DIR"], "speech-dispatcher", "log", "speech-dispatcher.log"))

    console = open(os.path.join(root, "console.txt"), "w")
    proc = subprocess.Popen([app], env=env, stdout=console, stderr=subprocess.STDOUT)
    try:
        run(proc, log, env, data)
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
        # The service the app started on its private socket goes with the test.
        pidfile = os.path.join(env["XDG_RUNTIME_DIR"], "speech-dispatcher", "pid", "speech-dispatcher.pid")
        try:
            with open(pidfile) as f:
                os.kill(int(f.read().strip()), 15)
        except (OSError, ValueError):
            pass
        time.sleep(0.5)
        shutil.rmtree(root, ignore_errors=True)


def wait_for(log, test, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        said, commands = log.read()
        found = test(said, commands)
        if found is not None:
            return found
        time.sleep(0.1)
    said, _ = log.read()
    fail("gave up waiting for " + what, said)


def press(env):
    subprocess.run(["xdotool", "key", "space"], env=env, check=True)
    return time.time()


def catalogue_names(data):
    """The English catalogue's category names and symbols' words, as their cues say them."""
    with open(os.path.join(data, "lib", "assets", "english_category.json"), encoding="utf-8") as f:
        catalogue = json.load(f)
    categories, symbols = set(), set()
    for category in catalogue["categories"]:
        categories.add(category["name"])
        for symbol in category.get("imageIds", []):
            text = symbol.get("text")
            if isinstance(text, list):
                symbols.add(", ".join(str(t) for t in text))
    return categories, symbols


def cues(said):
    return [s for s in said if s[1] == "cues"]


def run(proc, log, env, data):
    # Over 12 s of the home menu, then a press while "Picture Communication" is named. The
    # engine starts with the first cue, so that one may come late; a cue overtaken by the next
    # tick while the engine starts is never said at all (no stale cues).
    def home_stretch(said, _):
        c = cues(said)
        if len(c) >= 7 and c[-1][0] - c[0][0] >= 12.0 and c[-1][2] == HOME_NAMES[0]:
            return c
        return None
    home = wait_for(log, home_stretch, 90, "over 12 s of cues on the home menu")
    press(env)
    names = [c[2] for c in home]
    first = HOME_NAMES.index(names[0]) if names[0] in HOME_NAMES else 0
    expected = [HOME_NAMES[(first + i) % 3] for i in range(len(names))]
    if names != expected:
        fail("the home menu's cues are %s, not in scan order" % names, home)
    # One cue per tick: 2 s apart once the engine runs (the first two may wait for it to start).
    gaps = [b[0] - a[0] for a, b in zip(home[2:], home[3:])]
    if any(g < 1.7 or g > 2.3 for g in gaps):
        fail("cues are not one per 2 s tick: gaps %s" % ["%.2f" % g for g in gaps], home)

    # Then a category and one of its symbols, each pressed as its cue is heard. On a busy machine
    # a cue can reach the service late, and the press then takes the next position: so a press
    # that opened nothing is made again at the next cue of the kind wanted.
    categories, symbols = catalogue_names(data)

    def next_cue(after, names):
        return lambda said, _: next((c for c in cues(said)[after:] if c[2] in names), None)

    seen = len(home)
    for attempt in range(4):
        category = wait_for(log, next_cue(seen, categories), 30, "a category's cue")
        seen = cues(log.read()[0]).index(category) + 1
        press(env)
        symbol = wait_for(log, next_cue(seen, symbols | categories), 30, "a cue after the category was pressed")
        if symbol[2] not in categories:
            break
    else:
        fail("no symbol board opened", log.read()[0])
    words = None
    for attempt in range(4):
        seen = cues(log.read()[0]).index(symbol) + 1
        pressed = press(env)
        deadline = time.monotonic() + 5
        while words is None and time.monotonic() < deadline:
            words = next((s for s in log.read()[0] if s[1] == "main"), None)
            time.sleep(0.1)
        if words is not None:
            break
        symbol = wait_for(log, next_cue(seen, symbols), 30, "a symbol's cue")
    if words is None:
        fail("no words were said for a chosen symbol", log.read()[0])
    said, commands = log.read()
    # Nothing said by the cue voice between the press and the words, and the words are those of
    # the symbol named last before the press.
    local = time.localtime(pressed)
    pressed_at = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + pressed % 1
    between = [c for c in cues(said) if pressed_at < c[0] < words[0]]
    if between:
        fail("a cue came between the choice and its words", said)
    symbol = [c for c in cues(said) if c[0] <= words[0]][-1]
    said, commands = log.read()
    if words[2] != symbol[2]:
        fail('the words said were "%s", not the symbol named "%s"' % (words[2], symbol[2]), said)

    # The cue voice is faster and quieter than the words.
    def last_value(role, key, before):
        values = [int(c[2].split()[-1]) for c in commands
                  if c[1] == role and c[2].startswith("SET SELF " + key + " ") and c[0] <= before]
        return values[-1] if values else None
    cue_rate, cue_volume = last_value("cues", "RATE", home[0][0]), last_value("cues", "VOLUME", home[0][0])
    word_rate, word_volume = last_value("main", "RATE", words[0]), last_value("main", "VOLUME", words[0])
    if None in (cue_rate, cue_volume, word_rate, word_volume):
        fail("rate or volume not set: cues %s/%s, words %s/%s" % (cue_rate, cue_volume, word_rate, word_volume))
    if not (cue_rate > word_rate and cue_volume < word_volume):
        fail("cues at rate %d volume %d, words at rate %d volume %d" % (cue_rate, cue_volume, word_rate, word_volume))

    start = home[0][0]
    print("What the speech service was told (s from the first cue; cues at rate %d volume %d, words at "
          "rate %d volume %d):" % (cue_rate, cue_volume, word_rate, word_volume))
    for t, role, text in said:
        if t - start <= 40:
            print("  %6.2f %-5s %s" % (t - start, role, text))
    print("PASS")


if __name__ == "__main__":
    main()
