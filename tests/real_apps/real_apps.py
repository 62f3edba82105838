#!/usr/bin/python3
"""The whole loop against applications from Debian's archive on a default desktop.

For each application: type a line, select it with the keyboard, press Velkarion's global
shortcut, check that Velkarion shows that line (and not the clipboard's older text), wait for
the rewrite, press Ctrl+Enter in Velkarion, then read the field back as a user would (select
all, copy) and check the rewrite stands where the line was; the clipboard's older text must
never reach the model server. Prints a table per application.

Usage:
  real_apps.py [--build DIR] [--apps a,b,...] [--trials N] [--ctest] [--apps-first] [--a11y-on]

  --build   the build folder holding app/velkarion and tests/fakes/fake-llama-server
            (default: <repo>/build); --velkarion and --fake-server name them one by one
  --apps    any of: mousepad featherpad focuswriter chromium firefox (default: every
            installed one; with --ctest the editors, plus the browsers when
            VELKARION_REAL_BROWSERS=1, which installs them if missing)
  --ctest   exit 77 (skipped) when the desktop's programs or every application are missing
  --a11y-on switch the desktop's accessibility on before anything starts and give Chromium
            --force-renderer-accessibility: a comparison, not a default desktop
  --apps-first  start each application before Velkarion, one Velkarion per application
            (default: one Velkarion, started before the applications)

Exit status: 0 when every trial passed, 1 when one failed, 77 when nothing could run.
REAL_APPS_KEEP=1 keeps the desktop's folder (logs of every program) for a look afterwards."""

import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from desktop import Desktop, missing_programs, poll, stop_process  # noqa: E402
import targets  # noqa: E402

SKIP = 77
SHORTCUT = "alt+shift+w"

# Deadlines, not pauses: each is the longest an awaited event may take before the trial fails.
READY_S = 60
WINDOW_S = 60
CAPTURE_S = 10
RESULT_S = 20
FORWARD_S = 3
REPLACE_S = 10
READ_BACK_S = 5

MODEL_FOLDER = "676c35070db6dbe52f93e9c864ee0fba4eddea94b9c875d9cb10daff453fbaee"
MODEL_SIZE = 5154941280
RUNTIME_MARKER = (MODEL_FOLDER + "\n"
                  "3db8e4411033ef4531072be43377e859bcdbf9640c7bb36f9656e538eabd0978\n")


def log(message):
    print(message, file=sys.stderr, flush=True)


# ---- Velkarion ----------------------------------------------------------------------------

class Velkarion:
    """The real application with a data folder in which everything is installed and whose one
    lane runs the fake model server; the fake's answers are rewritten before each trial."""

    def __init__(self, desktop, program, fake_server):
        self.desktop = desktop
        self.program = program
        self.fake_server = fake_server
        self.home = os.path.join(desktop.root, "velkarion-home")
        self.model_home = os.path.join(desktop.root, "velkarion-models")
        self.proc = None
        self.app = None
        self.window = 0
        self._input = None

    def path(self, name):
        return os.path.join(self.home, name)

    def prepare(self):
        # What start-up checks to go straight to the main window: the required model at its
        # managed place with its exact length (sparse; nothing is hashed at start-up) and the
        # runtime with its installed marker.
        model_folder = os.path.join(self.model_home, MODEL_FOLDER)
        runtime = os.path.join(self.home, "runtime", "llama-b10621-vulkan")
        os.makedirs(model_folder)
        os.makedirs(runtime)
        with open(os.path.join(model_folder, "gemma-4-E4B_q4_0-it.gguf"), "wb") as f:
            f.truncate(MODEL_SIZE)
        open(os.path.join(runtime, "llama-server"), "wb").close()
        with open(self.path("runtime/installed-b10621-e4b"), "w") as f:
            f.write(RUNTIME_MARKER)
        with open(self.path("model.gguf"), "w") as f:
            f.write("GGUF")
        self.answer("ready")
        port = free_port()
        config = {
            "lanes": [{"model_tag": "fake-model",
                       "engine": {"kind": "llama_server", "model_path": self.path("model.gguf"),
                                  "port": port}}],
            "llama_server": self.fake_server,
            "data_repo": self.path("records"),
            "machine_id": "real-apps",
            "blind": True,
            "hotkey": {"keyCode": 13, "virtualKey": 87, "control": False, "option": True,
                       "command": False, "shift": True},
        }
        with open(self.path("config.json"), "w") as f:
            json.dump(config, f, indent=2)
        with open(self.path("preferences.json"), "w") as f:
            json.dump({"feedback.first_launch": "2026-01-01T00:00:00Z", "last.target": "plain",
                       "last.format": "text"}, f)

    def answer(self, text):
        with open(self.path("script.json"), "w") as f:
            json.dump({"responses": [{"chunks": [text]}]}, f)

    def start(self):
        if not os.path.exists(self.home):
            self.prepare()
        self._input = None
        env = {
            "VELKARION_HOME": self.home,
            "VELKARION_MODEL_HOME": self.model_home,
            "FAKE_LLAMA_SCRIPT": self.path("script.json"),
            "FAKE_LLAMA_LOG": self.path("requests.log"),
            "QT_QPA_PLATFORM": "xcb",
            # Only so this script can read Velkarion's own window; the targets get no such thing.
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        }
        self.proc = self.desktop.spawn("velkarion", [self.program], env)
        import a11y
        self.a11y = a11y
        self.app = poll(lambda: a11y.application_of([self.proc.pid]), READY_S, 0.05)
        if not self.app:
            raise RuntimeError("Velkarion never appeared on the accessibility bus")
        shown = poll(lambda: "Model 1: ready" in self.label_text("Model 1: "), READY_S, 0.05)
        if not shown:
            raise RuntimeError("Velkarion's model never became ready: " + self.labels())
        windows = poll(lambda: self.desktop.windows_of(pid=self.proc.pid), WINDOW_S, 0.05)
        if not windows:
            raise RuntimeError("Velkarion showed no window")
        # Its main window, remembered: a minimized window is not among the visible ones.
        self.window = windows[-1]

    def stop(self):
        if self.proc:
            stop_process(self.proc, 20)
            self.proc = None

    def in_front(self):
        """True when the active window is one of Velkarion's, whichever it is."""
        active = self.desktop.active_window()
        return active != 0 and self.desktop.window_pid(active) == self.proc.pid

    def bring_forward(self):
        """Activates Velkarion's main window as a click on it would."""
        shown = self.desktop.windows_of(pid=self.proc.pid)
        for window in dict.fromkeys([self.window] + shown[::-1]):
            if self.desktop.activate(window):
                return True
        return False

    def label_text(self, part):
        a = self.a11y
        node = a.find(self.app, lambda n: a.role(n) == "label" and part in a.name(n)
                      and a.is_showing(n))
        return a.name(node) if node else ""

    def labels(self):
        a = self.a11y
        return " | ".join(a.name(n) for n in a.find_all(
            self.app, lambda n: a.role(n) == "label" and a.is_showing(n) and a.name(n)))

    def input_text(self):
        a = self.a11y
        value = a.text(self._input) if self._input is not None else None
        if value is None or not a.is_showing(self._input):
            self._input = a.find(self.app, lambda n: a.role(n) == "text" and a.is_editable(n)
                                 and a.is_showing(n))
            value = a.text(self._input) if self._input is not None else None
        return value

    def card_text(self):
        a = self.a11y
        node = a.find(self.app, lambda n: a.role(n) == "text" and a.name(n).startswith("Model 1")
                      and a.is_showing(n))
        return a.text(node) if node else None

    def paste_outcome(self):
        """'Replaced', 'copied only' or None while the paste runs. Read whether or not the window
        is shown: a replace hides it."""
        a = self.a11y
        node = a.find(self.app, lambda n: a.role(n) == "label" and (
            a.name(n) == "Replaced" or a.name(n).startswith("Could not verify")))
        if node is None:
            return None
        return "Replaced" if a.name(node) == "Replaced" else "copied only"

    def clear_outcome(self):
        """Copies the result again (Ctrl+Shift+Enter), as a user may, so the status line says
        "Copied" and the next paste's outcome is seen as a change."""
        if not self.bring_forward():
            return False
        self.desktop.key("ctrl+shift+Return")
        done = poll(lambda: self.paste_outcome() is None, REPLACE_S, 0.005)
        return bool(done)

    def app_log(self):
        """The lines of Velkarion's own log after start-up."""
        try:
            with open(self.path("logs/app.log")) as f:
                return [l for l in f.read().splitlines() if l.strip()]
        except OSError:
            return []

    def host_errors(self, skip):
        """The desktop host's errors in the app's log after its first `skip` lines."""
        errors = []
        for entry in self.app_log()[skip:]:
            fields = entry.split(None, 2)
            if len(fields) == 3 and fields[1] == "native":
                errors.append(fields[2].strip())
        return errors

    def requests(self):
        try:
            with open(self.path("requests.log")) as f:
                return f.read()
        except OSError:
            return ""


def free_port():
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# ---- one application ------------------------------------------------------------------------

class Trial:
    def __init__(self, number):
        self.number = number
        self.captured = False
        self.replaced = False
        self.capture_ms = None
        self.stale = ""
        self.stale_sent = False
        self.note = ""


def start_target(desktop, target):
    scratch = os.path.join(desktop.root, "scratch-" + target.name)
    os.makedirs(scratch, exist_ok=True)
    proc = desktop.spawn(target.name, target.command(scratch), target.env())
    windows = poll(lambda: desktop.windows_of(pid=proc.pid), WINDOW_S, 0.05)
    if not windows:
        stop_process(proc)
        raise RuntimeError("%s showed no window" % target.name)
    return proc, windows[-1]


def run_trial(desktop, velkarion, target, window, number):
    trial = Trial(number)
    # Unique in the whole run: Velkarion's input still shows the last line it captured.
    kept = "kept line %d of %s stays" % (number, target.name)
    line = "draft %d in %s needs a rewrite" % (number, target.name)
    stale = "stale clipboard %d from %s must not be sent" % (number, target.name)
    trial.stale = stale
    reply = "Rewritten draft %d for %s reads well." % (number, target.name)
    expected = kept + "\n" + reply if target.multiline else reply

    if desktop.active_window() != window and not desktop.activate(window):
        trial.note = "the application's window could not be activated"
        return trial
    desktop.key("ctrl+a")
    desktop.key("BackSpace")
    desktop.type_lines([kept, line] if target.multiline else [line])
    desktop.key("Home")
    desktop.key("shift+End")
    # As a user sees the selection before pressing the shortcut: the keys are handled.
    if not desktop.ping(window):
        trial.note = "the application did not answer a ping after typing"
        return trial
    # Every target offers its selection as PRIMARY: proof that the line, and only the line, is
    # selected, so a failed capture is Velkarion's and not this script's.
    primary = poll(lambda: (lambda t: t if t == line else None)(desktop.clipboard("primary")), READ_BACK_S)
    if primary is None:
        trial.note = "the line was not selected (PRIMARY reads %r)" % desktop.clipboard("primary")
        return trial
    desktop.set_clipboard(stale)
    if not poll(lambda: desktop.clipboard() == stale, READ_BACK_S):
        trial.note = "the stale text did not reach the clipboard"
        return trial
    velkarion.answer(reply)

    logged = len(velkarion.app_log())
    started = time.monotonic()
    desktop.key(SHORTCUT)
    seen = {"text": None}

    def captured():
        value = velkarion.input_text()
        seen["text"] = value
        seen["at"] = time.monotonic()
        if value is not None and (value.strip() == line or stale in value):
            return value
        # A failed capture says so in the app's log at once, as an error of the desktop host.
        return "failed" if velkarion.host_errors(logged) else None

    shown = poll(captured, CAPTURE_S)
    if shown is None or shown == "failed":
        said = " / ".join(velkarion.host_errors(logged))
        trial.note = "nothing captured (%s); input %r" % (said or "no message within %d s" % CAPTURE_S,
                                                       seen["text"])
        return trial
    if stale in shown:
        trial.note = "captured the stale clipboard"
        return trial
    trial.captured = True
    trial.capture_ms = round((seen["at"] - started) * 1000)

    card = poll(lambda: (lambda c: c if c == reply else None)(velkarion.card_text()), RESULT_S)
    if card is None:
        trial.note = "no result: card %r; window says: %s" % (velkarion.card_text(), velkarion.labels()[-200:])
        return trial
    if not poll(velkarion.in_front, FORWARD_S):
        trial.note = "Velkarion did not come forward; "
        velkarion.bring_forward()
    if velkarion.paste_outcome() is not None:
        trial.note = "the status line still shows an earlier outcome; "
    desktop.key("ctrl+Return")
    # The status line says how the paste ended; only then is the field left alone.
    outcome = poll(velkarion.paste_outcome, REPLACE_S, 0.005)
    # The status line changes once the keys are sent; the application may not have handled them
    # yet, and the read-back must not change the clipboard under a paste still to come.
    desktop.ping(window)
    field = desktop.read_field(window, READ_BACK_S)
    trial.replaced = field is not None and field.rstrip("\n") == expected
    if not trial.replaced:
        trial.note += "after Ctrl+Enter (%s) the field reads %r" % (outcome or "no outcome shown", field)
    if outcome is not None and not velkarion.clear_outcome():
        trial.note += "; the status line kept %r" % outcome
    return trial


def run_app(desktop, velkarion, target, trials, apps_first):
    log("-- %s (%s)" % (target.name, target.toolkit))
    proc, window = start_target(desktop, target)
    results = []
    try:
        if apps_first:
            # The application was there before Velkarion: what a user gets who starts
            # Velkarion after the editor or browser they write in.
            velkarion.start()
        if not desktop.settle_field(target, window):
            log("   could not type into its field")
            return [Trial(n) for n in range(1, trials + 1)], "could not type into its field"
        for number in range(1, trials + 1):
            trial = run_trial(desktop, velkarion, target, window, number)
            log("   trial %d: captured %s, replaced %s%s" % (
                number, trial.captured, trial.replaced, ("  (" + trial.note + ")") if trial.note else ""))
            results.append(trial)
        # Whatever a trial's capture was, its clipboard text must never have reached the model;
        # looked at after the last trial, so a late request is seen too.
        sent = velkarion.requests()
        for trial in results:
            trial.stale_sent = bool(trial.stale) and trial.stale in sent
    finally:
        if apps_first:
            velkarion.stop()
        stop_process(proc)
    return results, ""


# ---- the run --------------------------------------------------------------------------------

def install_browsers():
    packages = [t.package for t in targets.ALL if t.browser and not t.installed()]
    if not packages:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    log("installing " + " ".join(packages))
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update", "-qq"], env=env, check=False)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends", *packages],
                   env=env, check=False, stdout=subprocess.DEVNULL)


def choose_apps(args):
    if args.apps:
        names = [n for n in args.apps.split(",") if n]
    elif args.ctest:
        names = list(targets.CI_QUICK)
        if os.environ.get("VELKARION_REAL_BROWSERS") == "1":
            install_browsers()
            names += targets.BROWSERS
    else:
        names = [t.name for t in targets.ALL]
    chosen, missing = [], []
    for name in names:
        target = targets.by_name(name)
        (chosen if target.installed() else missing).append(target)
    return chosen, missing


def print_table(rows):
    print()
    print("| app | toolkit | trials | captured right | replaced right | stale text sent to the model "
          "| capture ms (median) | notes |")
    print("|---|---|---|---|---|---|---|---|")
    for target, results, note in rows:
        times = [t.capture_ms for t in results if t.capture_ms is not None]
        median = str(round(statistics.median(times))) if times else "-"
        notes = note or "; ".join(sorted({t.note.split(";")[0] for t in results if t.note}))
        print("| %s | %s | %d | %d | %d | %d | %s | %s |" % (
            target.name, target.toolkit, len(results), sum(t.captured for t in results),
            sum(t.replaced for t in results), sum(t.stale_sent for t in results), median,
            notes[:160]))
    sys.stdout.flush()


def main():
    # A termination (a CTest time-out) still stops the desktop through the finally below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(os.path.dirname(HERE)), "build"))
    parser.add_argument("--velkarion", help="the program (default: BUILD/app/velkarion)")
    parser.add_argument("--fake-server", help="default: BUILD/tests/fakes/fake-llama-server")
    parser.add_argument("--apps", default="")
    parser.add_argument("--trials", type=int, default=5)
    parser.add_argument("--ctest", action="store_true")
    parser.add_argument("--a11y-on", action="store_true",
                        help="a desktop with accessibility switched on before the applications start, "
                             "and Chromium with --force-renderer-accessibility: a comparison run, "
                             "not a default desktop")
    parser.add_argument("--apps-first", action="store_true",
                        help="start each application before Velkarion (default: Velkarion first)")
    args = parser.parse_args()

    missing = missing_programs()
    if missing:
        print("skipped: missing " + ", ".join(missing))
        return SKIP if args.ctest else 1
    args.velkarion = args.velkarion or os.path.join(args.build, "app", "velkarion")
    args.fake_server = args.fake_server or os.path.join(args.build, "tests", "fakes", "fake-llama-server")
    for program in (args.velkarion, args.fake_server):
        if not os.access(program, os.X_OK):
            print("%s is not built" % program)
            return 1
    chosen, absent = choose_apps(args)
    for target in absent:
        print("skipped %s: %s is not installed (package %s)" % (target.name, target.program, target.package))
    if not chosen:
        return SKIP if args.ctest else 1

    desktop = Desktop()
    velkarion = None
    rows = []
    failed = False
    try:
        desktop.start()
        if args.a11y_on:
            desktop.set_a11y_enabled(True)
            for target in chosen:
                target.extra_args = ["--force-renderer-accessibility"] if target.name == "chromium" else []
        velkarion = Velkarion(desktop, args.velkarion, args.fake_server)
        if not args.apps_first:
            velkarion.start()
        for target in chosen:
            try:
                results, note = run_app(desktop, velkarion, target, args.trials, args.apps_first)
            except RuntimeError as error:
                results, note = [Trial(n) for n in range(1, args.trials + 1)], str(error)
            rows.append((target, results, note))
            failed |= not all(t.captured and t.replaced and not t.stale_sent for t in results)
    except RuntimeError as error:
        print("the run could not start: %s" % error)
        failed = True
    finally:
        if velkarion:
            velkarion.stop()
        desktop.stop()
    print_table(rows)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
