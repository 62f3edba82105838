#pragma once

#include "common/desktop_access.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

typedef struct xcb_connection_t xcb_connection_t;
typedef struct _XCBKeySymbols xcb_key_symbols_t;

namespace velkarion::host::x11 {

// One connection to the X server with the few requests the host needs. Each thread that talks to
// X opens its own; a connection is used by one thread only.
class XDisplay final
{
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    bool isOpen() const { return m_connection != nullptr; }
    xcb_connection_t *connection() const { return m_connection; }
    quint32 root() const { return m_root; }
    quint32 atom(const char *name);
    // The first key code that produces `keysym`, or 0.
    quint8 keycodeFor(quint32 keysym);
    // The modifier mask that `keysym` (NumLock, ScrollLock) is mapped to, or 0.
    quint16 modifierMaskFor(quint32 keysym);

    // The window the window manager calls active, or 0 (no window manager, nothing active).
    WindowId activeWindow();
    bool windowExists(WindowId window);
    // The process of the client that made `window` (or any other resource), as the server knows
    // it; 0 when unknown. A server without the X-Resource extension can only be told the
    // `_NET_WM_PID` the window declares.
    qint64 windowPid(WindowId window);
    // True when the two resources belong to one client connection, or to clients of one process.
    bool sameClient(quint32 resource, quint32 other);
    // True when the keyboard focus is `window` or a window inside it.
    bool keyboardFocusIn(WindowId window);
    QString windowTitle(WindowId window);
    // Shift, Ctrl, Alt or Super down.
    bool modifierHeld();
    // Asks the window manager to activate `window`.
    void activate(WindowId window);
    // The window that owns the clipboard selection, or 0.
    quint32 clipboardOwner();
    // Ctrl down, `key` down, `key` up, Ctrl up through XTEST; true when all four were taken.
    bool sendChord(char key);

private:
    QByteArray property(WindowId window, quint32 property, quint32 type, quint32 maxBytes);
    bool hasClientIds();

    xcb_connection_t *m_connection = nullptr;
    std::optional<bool> m_clientIds;
    xcb_key_symbols_t *m_symbols = nullptr;
    quint32 m_root = 0;
    QHash<QByteArray, quint32> m_atoms;
};

} // namespace velkarion::host::x11
