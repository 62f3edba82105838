"""A private default desktop for driving real applications: a virtual X server, a window
manager, a D-Bus session bus and the accessibility bus, with nothing switched on for the
applications started on it. Also the small X tools a user's actions go through."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Variables that would make a toolkit expose itself whatever the desktop says; a user's
# applications do not get them, so neither do ours.
FORCING_VARIABLES = (
    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY", "GNOME_ACCESSIBILITY",
    "ACCESSIBILITY_ENABLED", "NO_AT_BRIDGE", "GTK_MODULES", "GTK3_MODULES",
)

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
POLL_S = 0.004


def poll(check, timeout_s, interval_s=POLL_S):
    """Calls `check` until it returns something true or the time is up; returns the last value."""
    deadline = time.monotonic() + timeout_s
    while True:
        value = check()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval_s)


def _die_with_parent():
    # A run that is killed (a CTest time-out) must not leave its desktop behind.
    import ctypes
    ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def missing_programs():
    needed = ["Xvfb", "openbox", "dbus-daemon", "xdotool", "xclip", "xprop"]
    missing = [p for p in needed if shutil.which(p) is None]
    if not os.path.exists(LAUNCHER):
        missing.append(LAUNCHER)
    try:
        import gi
        gi.require_version("Atspi", "2.0")
    except (ImportError, ValueError):
        missing.append("python3-gi with gir1.2-atspi-2.0")
    return missing


class Desktop:
    def __init__(self, size="1280x1024x24"):
        self.size = size
        self.root = tempfile.mkdtemp(prefix="velkarion-real-apps-")
        self.runtime = os.path.join(self.root, "runtime")
        self.home = os.path.join(self.root, "home")
        os.makedirs(self.runtime, mode=0o700)
        os.makedirs(self.home)
        self.logs = os.path.join(self.root, "logs")
        os.makedirs(self.logs)
        self.processes = []  # in start order, stopped in reverse
        self.env = {}

    # ---- start and stop ------------------------------------------------------------------

    def _read_line(self, fd, timeout_s=30):
        data = b""
        deadline = time.monotonic() + timeout_s
        os.set_blocking(fd, False)
        while b"\n" not in data:
            try:
                chunk = os.read(fd, 256)
                if not chunk:
                    break
                data += chunk
            except BlockingIOError:
                if time.monotonic() > deadline:
                    break
                time.sleep(POLL_S)
        os.close(fd)
        return data.split(b"\n", 1)[0].decode().strip()

    def _daemon(self, name, argv, report=False):
        log = open(os.path.join(self.logs, name + ".log"), "ab")
        read_fd = write_fd = None
        if report:
            read_fd, write_fd = os.pipe()
            argv = [a.replace("{fd}", str(write_fd)) for a in argv]
        proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                env=self.child_env(), start_new_session=True,
                                pass_fds=(write_fd,) if report else (),
                                preexec_fn=_die_with_parent)
        self.processes.append(proc)
        if report:
            os.close(write_fd)
            return proc, self._read_line(read_fd)
        return proc, None

    def start(self):
        _, number = self._daemon("Xvfb", ["Xvfb", "-displayfd", "{fd}", "-screen", "0", self.size,
                                          "-nolisten", "tcp"], report=True)
        if not number:
            raise RuntimeError("Xvfb did not report a display")
        self.env["DISPLAY"] = ":" + number
        self.env["XDG_RUNTIME_DIR"] = self.runtime
        _, address = self._daemon("dbus-daemon", ["dbus-daemon", "--session", "--nofork",
                                                  "--print-address={fd}"], report=True)
        if not address:
            raise RuntimeError("dbus-daemon did not report its address")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        # The session bus starts the launcher on the first question for the accessibility bus,
        # as a desktop session does.
        reply = subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus",
                                "--object-path", "/org/a11y/bus", "--method",
                                "org.a11y.Bus.GetAddress"], env=self.child_env(),
                               capture_output=True, text=True, timeout=30)
        if reply.returncode != 0:
            raise RuntimeError("no accessibility bus: " + reply.stderr.strip())
        self.a11y_address = reply.stdout.strip().strip("(),'")
        if not poll(self._x_answers, 10, 0.02):
            raise RuntimeError("the X server does not answer")
        # openbox now and then fails to open a display that has just come up: try again.
        for _ in range(3):
            wm, _ = self._daemon("openbox", ["openbox", "--sm-disable"])
            if poll(lambda: self._wm_running() or wm.poll() is not None, 30, 0.02) and wm.poll() is None:
                break
        else:
            raise RuntimeError("openbox did not start (%s)" % self.processes[0].poll())
        os.environ.update(self.env)

    def _x_answers(self):
        return subprocess.run(["xprop", "-root", "-len", "0", "_NET_SUPPORTED"], env=self.child_env(),
                              capture_output=True).returncode == 0

    def _wm_running(self):
        out = self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
        return "window id" in out

    def stop(self):
        for proc in reversed(self.processes):
            stop_process(proc)
        self.processes.clear()
        if os.environ.get("REAL_APPS_KEEP"):
            print("kept:", self.root, file=sys.stderr)
        else:
            shutil.rmtree(self.root, ignore_errors=True)

    def child_env(self, extra=None):
        env = {k: v for k, v in os.environ.items() if k not in FORCING_VARIABLES}
        env.update(self.env)
        env["HOME"] = self.home
        env["XDG_CONFIG_HOME"] = os.path.join(self.home, ".config")
        env["XDG_CACHE_HOME"] = os.path.join(self.home, ".cache")
        env["XDG_DATA_HOME"] = os.path.join(self.home, ".local/share")
        env["LC_ALL"] = "C.UTF-8"
        env.pop("LANGUAGE", None)
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("QT_QPA_PLATFORM", None)
        if extra:
            env.update(extra)
        return env

    def spawn(self, name, argv, extra_env=None):
        log = open(os.path.join(self.logs, name + ".log"), "ab")
        proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                env=self.child_env(extra_env), start_new_session=True,
                                preexec_fn=_die_with_parent)
        self.processes.append(proc)
        return proc

    # ---- what a user does with the keyboard and the clipboard ------------------------------

    def x(self, argv, check=True, input=None):
        result = subprocess.run(argv, env=self.child_env(), capture_output=True, text=True,
                                input=input, timeout=30)
        if check and result.returncode != 0:
            raise RuntimeError("%s failed: %s" % (" ".join(argv), result.stderr.strip()))
        return result.stdout

    def key(self, *keys):
        self.x(["xdotool", "key", "--clearmodifiers", *keys])

    def type(self, text):
        self.x(["xdotool", "type", "--delay", "8", "--", text])

    def active_window(self):
        out = self.x(["xdotool", "getactivewindow"], check=False).strip()
        return int(out) if out.isdigit() else 0

    def activate(self, window):
        self.x(["xdotool", "windowactivate", str(window)], check=False)
        return poll(lambda: self.active_window() == window, 5)

    def windows_of(self, pid=None, cls=None):
        argv = ["xdotool", "search", "--onlyvisible"]
        argv += ["--pid", str(pid)] if pid else ["--class", cls]
        out = self.x(argv, check=False)
        return [int(w) for w in out.split() if w.isdigit()]

    def type_lines(self, lines):
        for i, line in enumerate(lines):
            if i:
                self.key("Return")
            self.type(line)

    def read_field(self, window, timeout_s):
        """The focused field's whole text as a user gets it: select all, copy, read the
        clipboard. None when nothing was copied in time. The clipboard is not written first:
        an application may still be reading it for the paste being checked (Firefox reads it
        after answering the window manager's ping)."""
        before = self.clipboard()
        if self.active_window() != window and not self.activate(window):
            return None
        self.key("ctrl+a")
        self.key("ctrl+c")
        copied = poll(lambda: (lambda t: t if t is not None and t != before else None)(self.clipboard()),
                      timeout_s)
        # A field that holds exactly what the clipboard held reads back as that text.
        return copied if copied is not None else before

    def settle_field(self, target, window, timeout_s=60):
        """Puts the keyboard into the application's field: true once typed text reads back.
        Some applications show their window long before their editor takes keys."""
        deadline = time.monotonic() + timeout_s
        while time.monotonic() < deadline:
            self.activate(window)
            if target.browser:
                # The page's field fills the page and has autofocus; a click in the middle of
                # the window leaves no doubt that the page, not the address bar, has the keys.
                geometry = self.x(["xdotool", "getwindowgeometry", "--shell", str(window)], check=False)
                size = dict(l.split("=", 1) for l in geometry.split() if "=" in l)
                self.x(["xdotool", "mousemove", "--window", str(window),
                        str(int(size.get("WIDTH", "400")) // 2), str(int(size.get("HEIGHT", "400")) // 2),
                        "click", "1"], check=False)
            self.key("ctrl+a")
            self.key("BackSpace")
            self.type("ready")
            if self.read_field(window, 1) == "ready":
                return True
        return False

    def set_clipboard(self, text, selection="clipboard"):
        # xclip stays behind as the owner until something else takes the selection.
        subprocess.run(["xclip", "-selection", selection, "-i"], input=text.encode(),
                       env=self.child_env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=10)

    def clipboard(self, selection="clipboard"):
        result = subprocess.run(["xclip", "-selection", selection, "-o"], env=self.child_env(),
                                capture_output=True, timeout=10)
        if result.returncode != 0:
            return None
        return result.stdout.decode("utf-8", "replace")

    def selection_owner(self, selection="PRIMARY"):
        """The window owning an X selection (0 for none), asked of the server itself."""
        import ctypes
        import ctypes.util
        xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        xlib.XInternAtom.restype = ctypes.c_ulong
        xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xlib.XGetSelectionOwner.restype = ctypes.c_ulong
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = xlib.XOpenDisplay(self.env["DISPLAY"].encode())
        try:
            atom = xlib.XInternAtom(display, selection.encode(), 0)
            return xlib.XGetSelectionOwner(display, atom)
        finally:
            xlib.XCloseDisplay(display)

    def client_pid(self, window):
        """The process of the X client that created `window`, from the X server (X-Resource);
        0 when the server cannot tell."""
        import ctypes
        import struct
        xcb = ctypes.CDLL("libxcb.so.1")
        res = ctypes.CDLL("libxcb-res.so.0")
        libc = ctypes.CDLL(None)
        xcb.xcb_connect.restype = ctypes.c_void_p
        xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
        xcb.xcb_disconnect.argtypes = [ctypes.c_void_p]
        res.xcb_res_query_client_ids.restype = ctypes.c_uint
        res.xcb_res_query_client_ids.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p]
        res.xcb_res_query_client_ids_reply.restype = ctypes.c_void_p
        res.xcb_res_query_client_ids_reply.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_void_p]
        libc.free.argtypes = [ctypes.c_void_p]
        connection = xcb.xcb_connect(self.env["DISPLAY"].encode(), None)
        try:
            spec = (ctypes.c_uint32 * 2)(window, 2)  # XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID
            cookie = res.xcb_res_query_client_ids(connection, 1, spec)
            reply = res.xcb_res_query_client_ids_reply(connection, cookie, None)
            if not reply:
                return 0
            try:
                header = ctypes.string_at(reply, 32)
                count = struct.unpack_from("=I", header, 8)[0]
                length = struct.unpack_from("=I", header, 4)[0]
                body = ctypes.string_at(reply + 32, length * 4)
                offset = 0
                for _ in range(count):
                    _, mask, size = struct.unpack_from("=III", body, offset)
                    if mask == 2 and size >= 4:
                        return struct.unpack_from("=I", body, offset + 12)[0]
                    offset += 12 + size
                return 0
            finally:
                libc.free(reply)
        finally:
            xcb.xcb_disconnect(connection)

    def ping(self, window, timeout_s=5):
        """Sends the window's client a _NET_WM_PING and waits for its answer: once it comes, the
        client has handled every event that reached it before, the keys sent so far included.
        False when the client did not answer in time."""
        import ctypes
        import ctypes.util

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("pad", ctypes.c_long * 24)]

        xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        xlib.XInternAtom.restype = ctypes.c_ulong
        xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                    ctypes.POINTER(Event)]
        xlib.XCheckTypedEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(Event)]
        xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        client_message = 33
        # Answers go to the root with SubstructureNotify (GTK, browsers) or StructureNotify (Qt).
        notify = (1 << 17) | (1 << 19)
        display = xlib.XOpenDisplay(self.env["DISPLAY"].encode())
        try:
            root = xlib.XDefaultRootWindow(display)
            xlib.XSelectInput(display, root, notify)
            event = Event()
            event.client.type = client_message
            event.client.window = window
            event.client.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.client.format = 32
            ping_atom = xlib.XInternAtom(display, b"_NET_WM_PING", 0)
            stamp = time.monotonic_ns() & 0x7FFFFFFF
            event.client.l[0] = ping_atom
            event.client.l[1] = stamp
            event.client.l[2] = window
            xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event))
            xlib.XSync(display, 0)
            answer = Event()

            def answered():
                xlib.XSync(display, 0)
                while xlib.XCheckTypedEvent(display, client_message, ctypes.byref(answer)):
                    if answer.client.l[0] == ping_atom and answer.client.l[1] == stamp:
                        return True
                return False

            return poll(answered, timeout_s)
        finally:
            xlib.XCloseDisplay(display)

    def window_pid(self, window):
        out = self.x(["xprop", "-id", str(window), "_NET_WM_PID"], check=False)
        tail = out.rsplit("=", 1)[-1].strip()
        return int(tail) if tail.isdigit() else 0

    def set_a11y_enabled(self, on):
        self.x(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Set",
                "org.a11y.Status", "IsEnabled", "<%s>" % ("true" if on else "false")])

    def a11y_status(self):
        out = {}
        for prop in ("IsEnabled", "ScreenReaderEnabled"):
            out[prop] = self.x(["gdbus", "call", "--session", "--dest", "org.a11y.Bus",
                                "--object-path", "/org/a11y/bus", "--method",
                                "org.freedesktop.DBus.Properties.Get", "org.a11y.Status",
                                prop], check=False).strip()
        return out


def stop_process(proc, timeout_s=10):
    if proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        proc.wait(timeout_s)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()
