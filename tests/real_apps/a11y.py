"""Reading applications through the accessibility bus, as a screen reader does. Import only
after the desktop has started: the library connects to the session's buses on first use.

Finding an application by its process asks only the bus daemon; nothing here registers an event
listener, so reading does not tell the applications that an assistive tool is listening."""

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

_initialized = False


def init():
    global _initialized
    if not _initialized:
        Atspi.init()
        _initialized = True


def applications():
    """(pid, accessible) of every application registered on the desktop."""
    init()
    desktop = Atspi.get_desktop(0)
    found = []
    try:
        count = desktop.get_child_count()
    except Exception:
        return found
    for i in range(count):
        try:
            app = desktop.get_child_at_index(i)
            if app is not None:
                found.append((app.get_process_id(), app))
        except Exception:
            continue
    return found


def application_of(pids):
    pids = set(pids)
    for pid, app in applications():
        if pid in pids:
            return app
    return None


def role(node):
    try:
        return node.get_role_name()
    except Exception:
        return ""


def name(node):
    try:
        return node.get_name() or ""
    except Exception:
        return ""


def has(node, state):
    try:
        return node.get_state_set().contains(state)
    except Exception:
        return False


def text(node):
    try:
        iface = node.get_text_iface()
        if iface is None:
            return None
        return iface.get_text(0, iface.get_character_count())
    except Exception:
        return None


def children(node):
    try:
        count = node.get_child_count()
    except Exception:
        return []
    out = []
    for i in range(min(count, 5000)):
        try:
            child = node.get_child_at_index(i)
        except Exception:
            child = None
        if child is not None:
            out.append(child)
    return out


def find(node, match, limit=20000):
    """The first node below `node`, depth first, that `match` accepts; None after `limit` nodes."""
    stack = [node]
    seen = 0
    while stack and seen < limit:
        current = stack.pop()
        seen += 1
        if current is not node and match(current):
            return current
        stack.extend(reversed(children(current)))
    return None


def find_all(node, match, limit=20000):
    out = []
    find(node, lambda n: match(n) and out.append(n) and False, limit)
    return out


def is_showing(node):
    return has(node, Atspi.StateType.SHOWING)


def is_editable(node):
    return has(node, Atspi.StateType.EDITABLE)


def is_focused(node):
    return has(node, Atspi.StateType.FOCUSED)


EDITABLE_ROLES = ("text", "entry", "paragraph", "document text", "section", "terminal")


def editable_fields(app):
    return find_all(app, lambda n: is_editable(n) and role(n) in EDITABLE_ROLES)
