#!/usr/bin/python3
"""What each target application shows of itself on a default desktop: whether it registers on
the accessibility bus, whether its text field can be read, before and after the desktop's
accessibility switch (org.a11y.Status IsEnabled) is set; what it does with the X PRIMARY
selection; whether a GTK field still says it is focused while a passive key grab is active.

Usage: probe.py [APP ...]   (default: every installed target)
Prints one block of facts per application."""

import ctypes
import ctypes.util
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import Desktop, poll, stop_process  # noqa: E402
import targets  # noqa: E402

REGISTER_WAIT_S = 8
TYPED = "probe line alpha"


LISTENER = """
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib
Atspi.init()
listener = Atspi.EventListener.new(lambda event: None)
listener.register("object:state-changed:focused")
GLib.MainLoop().run()
"""


def start_listener(desktop):
    """The listener process, once the registry lists its event."""
    listener = desktop.spawn("listener", [sys.executable, "-c", LISTENER])
    listed = poll(lambda: "statechanged" in desktop.x(
        ["gdbus", "call", "--address", desktop.a11y_address, "--dest", "org.a11y.atspi.Registry",
         "--object-path", "/org/a11y/atspi/registry", "--method",
         "org.a11y.atspi.Registry.GetRegisteredEvents"], check=False).lower(), 10, 0.02)
    if not listed:
        raise RuntimeError("the registry never listed the listener's event")
    return listener


def start_target(desktop, target):
    scratch = os.path.join(desktop.root, "scratch-" + target.name)
    os.makedirs(scratch, exist_ok=True)
    proc = desktop.spawn(target.name, target.command(scratch), target.env())
    windows = poll(lambda: desktop.windows_of(pid=proc.pid), 60, 0.05)
    return proc, (windows[-1] if windows else 0)


def process_tree(pid):
    """`pid` and its descendants: browsers register from more than one process."""
    found = {pid}
    grew = True
    while grew:
        grew = False
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) in found:
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, ValueError, IndexError):
                continue
            if parent in found:
                found.add(int(entry))
                grew = True
    return found


def registered(a11y, proc):
    return a11y.application_of(process_tree(proc.pid))


def field_report(a11y, app):
    """Editable fields and what the focused one says; this calls into the application."""
    fields = a11y.editable_fields(app)
    focused = [f for f in fields if a11y.is_focused(f)]
    texts = [a11y.text(f) for f in fields]
    return {"editable": len(fields), "focused": len(focused),
            "typed text seen": any(t and TYPED in t for t in texts)}


def probe_mode(target, mode):
    """mode: 'default', 'enabled-before', 'enabled-while-running'."""
    desktop = Desktop()
    facts = {}
    try:
        desktop.start()
        import a11y
        listener = None
        if mode == "enabled-before":
            desktop.set_a11y_enabled(True)
        elif mode == "screen-reader-before":
            desktop.x(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                       "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Set",
                       "org.a11y.Status", "ScreenReaderEnabled", "<true>"])
        elif mode == "enabled-and-listener-before":
            desktop.set_a11y_enabled(True)
            listener = start_listener(desktop)
        elif mode == "listener-before":
            # Another process that only registers for focus events, as an assistive tool does.
            listener = start_listener(desktop)
        proc, window = start_target(desktop, target)
        facts["window"] = hex(window)
        facts["typed into field"] = desktop.settle_field(target, window)
        desktop.key("ctrl+a")
        desktop.key("BackSpace")
        desktop.type(TYPED)
        t0 = time.monotonic()
        app = poll(lambda: registered(a11y, proc), REGISTER_WAIT_S, 0.02)
        facts["registered"] = bool(app)
        if mode == "enabled-while-running":
            desktop.set_a11y_enabled(True)
            t0 = time.monotonic()
            app = poll(lambda: registered(a11y, proc), REGISTER_WAIT_S, 0.02)
            facts["registered after IsEnabled"] = bool(app)
        if app:
            facts["registered after s"] = round(time.monotonic() - t0, 2)
            facts["first walk"] = field_report(a11y, app)
            # Some toolkits build their tree on the first question: ask again.
            report = poll(lambda: (lambda r: r if r["typed text seen"] else None)(field_report(a11y, app)), 5, 0.2)
            facts["walk within 5 s"] = report or field_report(a11y, app)
        facts["status"] = desktop.a11y_status()
        if mode == "default":
            facts.update(primary_facts(desktop, window))
        stop_process(proc)
        if listener:
            stop_process(listener)
    except Exception as error:  # a probe reports, it does not stop at the first surprise
        facts["error"] = repr(error)
    finally:
        desktop.stop()
    return facts


def primary_facts(desktop, window):
    facts = {}
    desktop.key("Home")
    desktop.key("shift+End")
    owner = poll(lambda: desktop.selection_owner("PRIMARY"), 2)
    facts["PRIMARY owner after select"] = hex(owner)
    facts["PRIMARY owner's _NET_WM_PID"] = desktop.window_pid(owner) if owner else None
    facts["PRIMARY owner's client pid (X-Resource)"] = desktop.client_pid(owner) if owner else None
    facts["app pid (X-Resource of its window)"] = desktop.client_pid(window)
    facts["PRIMARY text after select"] = desktop.clipboard("primary")
    desktop.key("End")
    desktop.ping(window)  # answered once the key is handled
    owner = desktop.selection_owner("PRIMARY")
    facts["PRIMARY owner after deselect"] = hex(owner)
    facts["PRIMARY text after deselect"] = desktop.clipboard("primary")
    return facts


def grab_facts(target):
    """With accessibility on: the field's focused state before, during and after a passive grab
    of Alt+Shift+W on the root window is active (the keys held down)."""
    desktop = Desktop()
    facts = {}
    xlib = None
    display = None
    try:
        desktop.start()
        import a11y
        desktop.set_a11y_enabled(True)
        proc, window = start_target(desktop, target)
        facts["typed into field"] = desktop.settle_field(target, window)
        desktop.key("ctrl+a")
        desktop.key("BackSpace")
        desktop.type(TYPED)
        app = poll(lambda: registered(a11y, proc), REGISTER_WAIT_S, 0.02)
        field = poll(lambda: next((f for f in a11y.editable_fields(app) if a11y.is_focused(f)), None), 5, 0.1) if app else None
        if not field:
            facts["grab"] = "no focused field to watch"
            return facts
        xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xlib.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong,
                                  ctypes.c_int, ctypes.c_int, ctypes.c_int]
        xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        display = xlib.XOpenDisplay(desktop.env["DISPLAY"].encode())
        root = xlib.XDefaultRootWindow(display)
        keycode = xlib.XKeysymToKeycode(display, 0x77)  # w
        for mods in (0x8 | 0x1, 0x8 | 0x1 | 0x10, 0x8 | 0x1 | 0x2, 0x8 | 0x1 | 0x12):
            xlib.XGrabKey(display, keycode, mods, root, 0, 1, 1)
        xlib.XSync(display, 0)
        facts["focused before"] = a11y.is_focused(field)
        desktop.x(["xdotool", "keydown", "alt+shift+w"])
        during = poll(lambda: not a11y.is_focused(field), 1, 0.005)
        facts["focused while grab active"] = not during
        desktop.x(["xdotool", "keyup", "w", "shift", "alt"])
        facts["focused after release"] = bool(poll(lambda: a11y.is_focused(field), 2, 0.005))
        stop_process(proc)
    except Exception as error:
        facts["error"] = repr(error)
    finally:
        if display:
            xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
            xlib.XCloseDisplay(display)
        desktop.stop()
    return facts


def one(name, mode):
    target = targets.by_name(name)
    facts = grab_facts(target) if mode == "key-grab" else probe_mode(target, mode)
    print("  %-22s %s" % (mode, facts), flush=True)


def main():
    # Each probe in a process of its own: the accessibility library stays bound to the first
    # bus it met.
    if sys.argv[1:2] == ["--one"]:
        one(sys.argv[2], sys.argv[3])
        return
    names = sys.argv[1:] or [t.name for t in targets.ALL if t.installed()]
    for name in names:
        target = targets.by_name(name)
        print("== %s (%s, package %s)" % (target.name, target.toolkit, target.package), flush=True)
        modes = ["default", "enabled-before", "enabled-while-running"]
        if target.toolkit.startswith("GTK") or os.environ.get("PROBE_GRAB"):
            modes.append("key-grab")
        if target.browser:
            modes += ["screen-reader-before", "listener-before"]
        if os.environ.get("PROBE_MODES"):
            modes = os.environ["PROBE_MODES"].split(",")
        for mode in modes:
            subprocess.run([sys.executable, os.path.abspath(__file__), "--one", name, mode])


if __name__ == "__main__":
    main()
