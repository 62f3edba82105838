#pragma once

#include <QPoint>
#include <QString>

typedef struct xcb_connection_t xcb_connection_t;
typedef struct _XCBKeySymbols xcb_key_symbols_t;

namespace velkarion::e2e {

// The user's hands on an X display: real pointer and key events through the XTEST extension,
// and the window manager's close request.
class XInput
{
public:
    explicit XInput(const QString &display);
    ~XInput();
    XInput(const XInput &) = delete;
    XInput &operator=(const XInput &) = delete;

    // Empty when the display and XTEST are usable, else what is wrong.
    QString error() const { return m_error; }

    void click(QPoint screenPoint);
    // Types printable ASCII key by key, with Shift where the keyboard map needs it.
    // False when a character has no key.
    bool type(const QString &text);
    // Asks the shown top-level window of process `pid` to close as a window manager does
    // (WM_DELETE_WINDOW); false when there is no such window.
    bool requestClose(qint64 pid);

private:
    void key(quint8 keycode, bool press);
    void sync();

    xcb_connection_t *m_connection = nullptr;
    xcb_key_symbols_t *m_symbols = nullptr;
    quint32 m_root = 0;
    QString m_error;
};

} // namespace velkarion::e2e
