# SPDX-License-Identifier: MIT
"""The dialogue heard through Orca, in Firefox ESR, Chromium and a terminal.

    python3 run.py --page build/web/velorim.html --program build/.../velorim \
                   --out DIR [--teletype-option] [TARGET...]

TARGET is firefox, chromium, terminal (xfce4-terminal, the normal mode) or
teletype (the same terminal, the teletype mode); all four when none is named.
Runs inside an X server (DISPLAY) and a session bus (DBUS_SESSION_BUS_ADDRESS)
that the caller made (scripts/check-screen-reader: xvfb-run, dbus-run-session).
Everything else it starts itself and ends by its id: the AT-SPI bus, the page's
http server (a thread), and for each target a fresh Orca (start-orca.py) and
the application, with a private HOME. The keys go to the focused window by
xdotool, each held 0.1 s. What Orca said is DIR/TARGET.jsonl (one utterance a
line) and DIR/TARGET.txt (readable); Orca's debug log is DIR/TARGET.orca.log.
The checks are in heard.py; a target fails when one of them fails.
"""

import argparse
import functools
import http.server
import json
import os
import shutil
import signal
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # nothing written into the tree
import heard  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"  # Debian's: Orca and its gi bindings live there

# The dialogue: (step name, keys). A key is an xdotool key name.
DIALOGUE = [
    ("banner", ["space"]),
    ("1999-12-25", ["1", "9", "9", "9", "Return", "1", "2", "Return", "2", "5", "Return"]),
    ("choice 3", ["3", "Return"]),
    ("choice 1", ["1", "Return"]),
    ("1880-01-01", ["1", "8", "8", "0", "Return", "1", "Return", "1", "Return"]),
    ("choice 1 again", ["1", "Return"]),
    ("2037", ["2", "0", "3", "7", "Return"]),
    ("choice 2", ["2", "Return"]),
]

PAGES = ("firefox", "chromium")
BANNER_END = "CHERCHEZ VOTRE JOUR"
ORCA_ON = "Screen reader on."
KEY_HELD = 0.1     # seconds a key is held down
KEY_GAP = 0.15     # seconds between two keys
QUIET = 1.5        # a step is over when Orca has said nothing for this long
STEP_LIMIT = 12.0  # ... or after this long in any case
ANSWER_LIMIT = 10.0  # seconds to wait for the first word after a step's keys
RUN_LIMIT = 800    # seconds for the four targets, whatever happens


class Run:
    """The processes of one run, each ended by its id."""

    def __init__(self, out):
        self.out = out
        self.processes = []

    def start(self, name, argv, env, **kwargs):
        log = open(os.path.join(self.out, name + ".stderr"), "w")
        log.write("$ %s\n" % " ".join(argv))
        log.flush()
        p = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                             start_new_session=True, **kwargs)
        self.processes.append(p)
        return p

    def end(self, p, grace=5.0):
        """SIGTERM to the process group it leads, SIGKILL if it is still there."""
        if p.poll() is None:
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                p.wait(grace)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(p.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                p.wait(grace)
        if p in self.processes:
            self.processes.remove(p)

    def end_all(self):
        for p in reversed(list(self.processes)):
            self.end(p, grace=2.0)


def private_env(home):
    """A fresh HOME and XDG directories, accessibility on, no sound."""
    env = dict(os.environ)
    for name in ("NO_AT_BRIDGE", "GTK_MODULES", "GNOME_ACCESSIBILITY", "QT_ACCESSIBILITY",
                 "MOZ_HEADLESS", "TERM", "COLUMNS", "LINES", "PYTHONPATH"):
        env.pop(name, None)
    for sub in ("", ".config", ".local/share", ".cache", "runtime"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    os.chmod(os.path.join(home, "runtime"), 0o700)
    env.update({
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local/share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_RUNTIME_DIR": os.path.join(home, "runtime"),
        "GNOME_ACCESSIBILITY": "1",
        "QT_ACCESSIBILITY": "1",
        "LANG": "C.UTF-8",
        "LC_ALL": "C.UTF-8",
    })
    return env


class Transcript:
    def __init__(self, path):
        self.path = path
        open(path, "w").close()

    def entries(self):
        with open(self.path, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.endswith("\n")]

    def mark(self, step):
        with open(self.path, "a", encoding="utf-8") as f:
            f.write(json.dumps({"t": time.time(), "kind": "step", "text": step}) + "\n")

    def wait_for(self, predicate, limit):
        end = time.time() + limit
        while time.time() < end:
            if any(predicate(e) for e in self.entries()):
                return True
            time.sleep(0.1)
        return False

    def wait_quiet(self, quiet=QUIET, limit=STEP_LIMIT):
        start = time.time()
        while time.time() - start < limit:
            spoken = [e["t"] for e in self.entries() if e["kind"] != "step"]
            last = max(spoken[-1] if spoken else start, start)
            if time.time() - last >= quiet:
                return
            time.sleep(0.1)


def xdotool(env, *args, timeout=10):
    return subprocess.run(["xdotool", *args], env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=timeout)


def find_window(env, pid_or_class, limit=30.0):
    """The id of the first visible window of the application."""
    end = time.time() + limit
    while time.time() < end:
        kind, value = pid_or_class
        r = xdotool(env, "search", "--onlyvisible", "--" + kind, value)
        ids = r.stdout.split()
        if ids:
            return ids[-1]
        time.sleep(0.3)
    return None


def press(env, key):
    xdotool(env, "keydown", key)
    time.sleep(KEY_HELD)
    xdotool(env, "keyup", key)
    time.sleep(KEY_GAP)


class HttpServer:
    def __init__(self, directory):
        handler = functools.partial(Quiet, directory=directory)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def firefox(home, url, env):
    profile = os.path.join(home, "firefox-profile")
    os.makedirs(profile, exist_ok=True)
    prefs = {
        "accessibility.force_disabled": -1,
        "browser.shell.checkDefaultBrowser": False,
        "browser.startup.homepage_override.mstone": "ignore",
        "browser.aboutwelcome.enabled": False,
        "datareporting.policy.dataSubmissionEnabled": False,
        "toolkit.telemetry.reportingpolicy.firstRun": False,
        "app.update.auto": False,
        "browser.translations.enable": False,
        "browser.translations.automaticallyPopup": False,
        "browser.sessionstore.resume_from_crash": False,
        "startup.homepage_welcome_url": "",
        "browser.tabs.warnOnClose": False,
        "extensions.autoDisableScopes": 15,
        "dom.disable_beforeunload": True,
        "browser.startup.page": 0,
        "browser.newtabpage.enabled": False,
    }
    with open(os.path.join(profile, "user.js"), "w") as f:
        for k, v in prefs.items():
            f.write("user_pref(%s, %s);\n" % (json.dumps(k), json.dumps(v)))
    argv = ["firefox-esr", "--no-remote", "--new-instance", "--profile", profile,
            "--width", "1200", "--height", "900"]

    # Firefox starts on a blank page and the page is opened from the address
    # bar once Orca has settled on the window: Firefox's application renames
    # itself on the accessibility bus soon after it starts, and when that
    # comes after the entry's focus, Orca forgets that it was in focus mode
    # and takes the digits for its heading keys.
    def open_page(env):
        xdotool(env, "keydown", "ctrl")
        press(env, "l")
        xdotool(env, "keyup", "ctrl")
        xdotool(env, "type", "--delay", "20", url)
        press(env, "Return")
    return argv, ("class", "firefox"), env, open_page


def chromium(home, url, env):
    profile = os.path.join(home, "chromium-profile")
    os.makedirs(os.path.join(profile, "Default"), exist_ok=True)
    # Chromium offers to translate a French page, and Orca reads the offer.
    with open(os.path.join(profile, "Default", "Preferences"), "w") as f:
        json.dump({"translate": {"enabled": False}, "browser": {"check_default_browser": False}}, f)
    argv = ["chromium", "--user-data-dir=" + profile, "--force-renderer-accessibility",
            "--no-first-run", "--no-default-browser-check", "--disable-translate",
            "--disable-features=Translate,TranslateUI", "--disable-gpu", "--password-store=basic",
            "--window-size=1200,900", "--window-position=0,0", url]
    if os.geteuid() == 0:
        argv.insert(1, "--no-sandbox")  # the sandbox refuses root
    return argv, ("class", "chromium"), env, None


def terminal(program, teletype, teletype_option):
    def make(home, url, env):
        # The program starts on an Enter, as from a shell: Orca speaks what a
        # terminal writes only when a key caused it, so the banner is heard
        # only then. The terminal sets TERM itself: without the option the
        # teletype mode is asked by TERM=dumb, set inside the terminal.
        inner = ["sh", "-c", 'read -r line; exec "$@"', "sh", "env"]
        if teletype and not teletype_option:
            inner.append("TERM=dumb")
        inner.append(program)
        if teletype and teletype_option:
            inner.append("--teletype")
        argv = ["xfce4-terminal", "--disable-server", "--geometry", "80x25+0+0",
                "--hide-menubar", "--hide-toolbar", "--hide-scrollbar", "--title", "velorim",
                "--hold", "-x", *inner]
        return argv, ("class", "xfce4-terminal"), env, lambda env: press(env, "Return")
    return make


def run_target(name, make, args, url):
    out = args.out
    home = os.path.join(out, name + ".home")
    shutil.rmtree(home, ignore_errors=True)
    env = private_env(home)
    transcript = Transcript(os.path.join(out, name + ".jsonl"))
    env["VELORIM_TRANSCRIPT"] = transcript.path
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    run = Run(out)
    try:
        subprocess.run(["gsettings", "set", "org.gnome.desktop.interface", "toolkit-accessibility", "true"],
                       env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
        orca = run.start(name + ".orca", [PYTHON, os.path.join(HERE, "start-orca.py"),
                                          os.path.join(home, "orca"), os.path.join(out, name + ".orca.log")],
                         env)
        if not transcript.wait_for(lambda e: e["kind"] == "speak", 30):
            return ["Orca did not start (nothing said in 30 s)"]
        argv, which, app_env, start = make(home, url, env)
        app = run.start(name + ".app", argv, app_env)
        window = find_window(env, which, 60)
        if window is None:
            return ["%s opened no window in 60 s" % argv[0]]
        xdotool(env, "windowfocus", "--sync", window)
        # Orca presents the window; Chromium loads the page meanwhile (the
        # page keeps the keys typed before the program starts); Firefox is
        # given the page's address, the terminal the Enter that starts the
        # program and its banner.
        transcript.wait_for(lambda e: e["kind"] == "speak" and e["text"] != ORCA_ON, 30)
        transcript.wait_quiet(quiet=3.0, limit=30.0)
        if start is not None:
            start(env)
            transcript.wait_for(lambda e: BANNER_END in e["text"], 30)
            transcript.wait_quiet(quiet=2.0, limit=30.0)
        for step, keys in DIALOGUE:
            transcript.mark(step)
            for key in keys:
                last_key = time.time()
                press(env, key)
            # Something said since the last key went down (a slow machine
            # may take its time), then a pause.
            transcript.wait_for(lambda e: e["kind"] == "speak" and e["t"] > last_key, ANSWER_LIMIT)
            transcript.wait_quiet()
        transcript.mark("end")
        run.end(app)
        run.end(orca)
        entries = transcript.entries()
        with open(os.path.join(out, name + ".txt"), "w", encoding="utf-8") as f:
            for e in entries:
                f.write(("---- %s" if e["kind"] == "step" else "%s: %%s" % e["kind"]) % e["text"] + "\n")
        rules = heard.rules_heard([e["text"] for e in entries if e["kind"] == "speak"])
        if rules and name not in PAGES:
            print("%s: %d utterances held a rule of punctuation, as the screen shows it" % (name, len(rules)))
        return heard.check(name, entries)
    finally:
        run.end_all()


def stop_on_signal(signum, frame):
    raise SystemExit(128 + signum)  # so that every finally ends what it started


def main():
    signal.signal(signal.SIGTERM, stop_on_signal)
    signal.signal(signal.SIGHUP, stop_on_signal)
    signal.signal(signal.SIGALRM, stop_on_signal)
    signal.alarm(RUN_LIMIT)
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--teletype-option", action="store_true")
    parser.add_argument("targets", nargs="*")
    args = parser.parse_args()
    args.out = os.path.abspath(args.out)
    os.makedirs(args.out, exist_ok=True)
    makers = {
        "firefox": firefox,
        "chromium": chromium,
        "terminal": terminal(os.path.abspath(args.program), False, args.teletype_option),
        "teletype": terminal(os.path.abspath(args.program), True, args.teletype_option),
    }
    targets = args.targets or list(makers)
    base_env = dict(os.environ)
    run = Run(args.out)
    bus = run.start("at-spi-bus", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], base_env)
    server = HttpServer(os.path.dirname(os.path.abspath(args.page)))
    url = "http://127.0.0.1:%d/%s" % (server.port, os.path.basename(args.page))
    failed = []
    try:
        time.sleep(0.5)
        for name in targets:
            # A target that fails is heard once more, from a fresh Orca and a
            # fresh window: Orca's start can still race the window's focus
            # and leave it answering keys in browse mode. Both runs are told;
            # the second decides.
            for attempt in (1, 2):
                started = time.time()
                faults = run_target(name, makers[name], args, url)
                took = time.time() - started
                verdict = "heard as it should" if not faults else "FAILED"
                print("%s: %s (%.0f s)%s" % (name, verdict, took, ", second run" if attempt == 2 else ""))
                for fault in faults:
                    print("  - " + fault)
                if not faults:
                    break
                if attempt == 1:
                    print("%s: heard once more" % name)
            if faults:
                failed.append(name)
    finally:
        server.close()
        run.end_all()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
