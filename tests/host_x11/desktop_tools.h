#pragma once

// What the desktop tests use to act as a user and to look at the desktop: helper programs that
// talk in lines (the host's driver among them), real key presses through XTEST, the window manager
// and a few window properties.
// Everything works on the private desktop the test program started (see desktop_session.h).

#include "desktop_session.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QVariant>

#include <X11/keysym.h>
#include <dbus/dbus.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

namespace velkarion::e2e {

inline constexpr int kToolWaitMs = 15000;

// Polls `check` until it holds or the limit passes; the desktop answers asynchronously.
template<typename F>
bool eventually(F check, int limitMs = kToolWaitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!check()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

// `value` as the one-element JSON array the host driver's lines carry.
inline QString jsonLine(const QVariant &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray { QJsonValue::fromVariant(value) }).toJson(QJsonDocument::Compact));
}

// The value of the JSON array that follows the first `skipWords` words of `line`.
inline QVariant jsonArgument(const QString &line, int skipWords)
{
    const QJsonArray array = QJsonDocument::fromJson(line.section(QLatin1Char(' '), skipWords).toUtf8()).array();
    return array.isEmpty() ? QVariant() : array.first().toVariant();
}

// The environment of a program started on the test desktop.
inline QProcessEnvironment desktopEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    desktop().addTo(env);
    return env;
}

// Waits for `process` to end, and kills it when it does not.
inline void awaitEnd(QProcess &process)
{
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// A program on the test desktop, terminated with the object.
class DesktopProgram
{
public:
    bool start(const QString &program, const QStringList &arguments)
    {
        m_process.setProcessEnvironment(desktopEnvironment());
        m_process.start(program, arguments);
        return m_process.waitForStarted(kToolWaitMs);
    }
    ~DesktopProgram()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        awaitEnd(m_process);
    }
    QProcess &process() { return m_process; }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

// A helper program that answers lines on standard input with lines on standard output and
// says "ready WINDOW-ID" once its window is shown.
class LineProcess
{
public:
    bool start(const QString &program, QString &error, const QStringList &arguments = {})
    {
        m_process.setProcessEnvironment(desktopEnvironment());
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setReadChannel(QProcess::StandardOutput);
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(kToolWaitMs)) {
            error = program + QStringLiteral(" did not start");
            return false;
        }
        const QString ready = waitFor(QStringLiteral("ready "));
        if (ready.isEmpty()) {
            error = program + QStringLiteral(" never got ready: ")
                + QString::fromLocal8Bit(m_process.readAllStandardError());
            return false;
        }
        window = ready.section(QLatin1Char(' '), 1).toULongLong();
        return true;
    }

    ~LineProcess()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        awaitEnd(m_process);
    }

    void send(const QString &line)
    {
        m_process.write((line + QLatin1Char('\n')).toUtf8());
        m_process.waitForBytesWritten(kToolWaitMs);
    }

    // The next line that starts with `prefix`, from lines not yet taken; empty after the limit.
    QString waitFor(const QString &prefix, int limitMs = kToolWaitMs)
    {
        QDeadlineTimer deadline(limitMs);
        for (;;) {
            for (qsizetype i = 0; i < m_lines.size(); ++i) {
                if (m_lines[i].startsWith(prefix))
                    return m_lines.takeAt(i);
            }
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return {};
            if (m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
                while (m_process.canReadLine())
                    m_lines << QString::fromUtf8(m_process.readLine()).chopped(1);
            }
        }
    }

    QString ask(const QString &line, const QString &prefix)
    {
        send(line);
        return waitFor(prefix);
    }

    QProcess &process() { return m_process; }
    quint32 window = 0;

private:
    QProcess m_process;
    QStringList m_lines;
};

// Keys pressed on the test desktop's keyboard as a user would, and the window manager's view of
// the desktop's windows.
class Keyboard
{
public:
    Keyboard()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        m_symbols = xcb_key_symbols_alloc(m_connection);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~Keyboard()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    Keyboard(const Keyboard &) = delete;
    Keyboard &operator=(const Keyboard &) = delete;

    void press(xcb_keysym_t keysym) { fake(keysym, XCB_KEY_PRESS); }
    void release(xcb_keysym_t keysym) { fake(keysym, XCB_KEY_RELEASE); }
    void chord(std::initializer_list<xcb_keysym_t> keys)
    {
        for (xcb_keysym_t k : keys)
            press(k);
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            release(*it);
    }

    // The global shortcut the desktop tests set, Alt+Shift+W, pressed and let go; or its keys
    // held down, and let go later.
    void shortcut() { chord({ XK_Alt_L, XK_Shift_L, XK_w }); }
    void holdShortcut()
    {
        press(XK_Alt_L);
        press(XK_Shift_L);
        press(XK_w);
    }
    void releaseShortcut()
    {
        release(XK_w);
        release(XK_Shift_L);
        release(XK_Alt_L);
    }

    quint32 activeWindow() { return cardinal(m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW); }

    // The managed top-level window of process `pid`, or 0.
    quint32 windowOf(qint64 pid)
    {
        const QByteArray list = property(m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 4096);
        const auto *windows = reinterpret_cast<const quint32 *>(list.constData());
        for (qsizetype i = 0; i < list.size() / 4; ++i) {
            if (cardinal(windows[i], atom("_NET_WM_PID"), XCB_ATOM_CARDINAL) == quint32(pid))
                return windows[i];
        }
        return 0;
    }

    // ICCCM's WM_STATE of a managed window: 1 normal, 3 iconic (minimized), 0 none.
    quint32 wmState(quint32 window) { return cardinal(window, atom("WM_STATE"), atom("WM_STATE")); }

    // True when the window manager's _NET_WM_STATE of `window` says maximized both ways.
    bool maximized(quint32 window)
    {
        const xcb_atom_t horizontal = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        const xcb_atom_t vertical = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        const QByteArray states = property(window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 256);
        const auto *atoms = reinterpret_cast<const xcb_atom_t *>(states.constData());
        bool h = false;
        bool v = false;
        for (qsizetype i = 0; i < states.size() / 4; ++i) {
            h = h || atoms[i] == horizontal;
            v = v || atoms[i] == vertical;
        }
        return h && v;
    }

    // Asks the window manager to minimize `window`, as its title bar's button does.
    void iconify(quint32 window)
    {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_CHANGE_STATE");
        event.data.data32[0] = 3; // IconicState
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
        sync();
    }

private:
    void fake(xcb_keysym_t keysym, quint8 type)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        xcb_test_fake_input(m_connection, type, codes ? codes[0] : 0, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        std::free(codes);
        sync();
    }
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(qstrlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }
    QByteArray property(quint32 window, xcb_atom_t name, xcb_atom_t type, quint32 maxBytes)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, maxBytes / 4), nullptr);
        QByteArray value;
        if (reply && reply->type != XCB_ATOM_NONE)
            value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }
    quint32 cardinal(quint32 window, xcb_atom_t name, xcb_atom_t type)
    {
        const QByteArray value = property(window, name, type, 4);
        return value.size() >= 4 ? *reinterpret_cast<const quint32 *>(value.constData()) : 0;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_key_symbols_t *m_symbols = nullptr;
    xcb_window_t m_root = 0;
};

// The text-target test program (tests/host_x11/text_target.cpp): fields to capture from and
// paste into.
class TextTarget : public LineProcess
{
public:
    QString fieldText(const QString &name) { return ask(QStringLiteral("text ") + name, QStringLiteral("text ")).mid(5); }
    QString clipboard() { return ask(QStringLiteral("clipboard"), QStringLiteral("clipboard ")).mid(10); }
    // True once field `name` has the keyboard focus in the target's active window.
    bool focused(const QString &name)
    {
        return ask(QStringLiteral("active"), QStringLiteral("active ")) == QStringLiteral("active 1 ") + name;
    }

    // Field `name` holds `text` (with `start`..`end` selected) and has the focus in the active
    // window; false when the target did not come to the front within `limitMs`.
    bool prepare(Keyboard &keyboard, const QString &name, const QString &text, int start = 0, int end = 0,
                 int limitMs = kToolWaitMs)
    {
        ask(QStringLiteral("set %1 %2").arg(name, text), QStringLiteral("ok"));
        ask(QStringLiteral("focus ") + name, QStringLiteral("ok"));
        if (start != end)
            ask(QStringLiteral("select %1 %2 %3").arg(name).arg(start).arg(end), QStringLiteral("ok"));
        return eventually([&] { return focused(name) && keyboard.activeWindow() == window; }, limitMs);
    }
};

// The desktop host in its test driver (tests/host_x11/host_driver.cpp): the channel's calls go
// in as "call METHOD [ARGUMENT]", replies come back as "reply METHOD ok [RESULT]", and what the
// host asks of the application as "app METHOD [ARGUMENT]".
class HostDriver : public LineProcess
{
public:
    // Starts `program` with `arguments` (such as "--background", for a window that does not take
    // the focus) and initializes the host with the tests' shortcut and no excluded applications.
    bool startHost(const QString &program, QString &error, const QStringList &arguments = {})
    {
        if (!start(program, error, arguments))
            return false;
        const QString reply = initialize(QVariantMap {
            { QStringLiteral("excluded_apps"), QVariantList {} },
            { QStringLiteral("hotkey"), QVariantMap { { QStringLiteral("virtualKey"), 87 } } } });
        if (!reply.endsWith(QStringLiteral("[{\"hotkey_registered\":true}]"))) {
            error = QStringLiteral("the host did not take the shortcut: ") + reply;
            return false;
        }
        return true;
    }

    // The reply line to `initialize` with `settings`.
    QString initialize(const QVariantMap &settings)
    {
        return ask(QStringLiteral("call initialize ") + jsonLine(settings), QStringLiteral("reply initialize"));
    }

    // The host's next call to the application, its method and argument; empty when none came.
    std::pair<QString, QVariantMap> nextCall()
    {
        const QString line = waitFor(QStringLiteral("app "));
        if (line.isEmpty())
            return {};
        return { line.section(QLatin1Char(' '), 1, 1), jsonArgument(line, 2).toMap() };
    }

    void sendPaste(const QString &text, const QVariant &token)
    {
        send(QStringLiteral("call paste ") + jsonLine(QVariantMap {
                 { QStringLiteral("text"), text }, { QStringLiteral("token"), token } }));
    }

    // The reply to the paste sent last: "pasted", "copied-only" or the line of an error.
    QString awaitPasteReply()
    {
        const QString line = waitFor(QStringLiteral("reply paste"));
        return line.startsWith(QStringLiteral("reply paste ok ")) ? jsonArgument(line, 3).toString() : line;
    }

    QString paste(const QString &text, const QVariant &token)
    {
        sendPaste(text, token);
        return awaitPasteReply();
    }
};

// Stops `target` as a hung application, presses the shortcut so that a capture waits on it, and
// closes the host's input: the milliseconds until the host ended, or nothing when it did not end.
// The target goes on afterwards.
inline std::optional<double> quitDuringHungCapture(HostDriver &host, LineProcess &target, Keyboard &keyboard)
{
    ::kill(pid_t(target.process().processId()), SIGSTOP);
    keyboard.shortcut();
    QElapsedTimer clock;
    clock.start();
    host.process().closeWriteChannel();
    const bool ended = host.process().waitForFinished(kToolWaitMs);
    const double took = clock.nsecsElapsed() / 1e6;
    ::kill(pid_t(target.process().processId()), SIGCONT);
    return ended ? std::optional<double>(took) : std::nullopt;
}

// Another program that takes the clipboard selection, as a clipboard manager or a copy in another
// window does. It claims the selection at the server's current time, so the claim always holds,
// and it never hands out data; the selection is released with the object.
class OtherClipboardOwner
{
public:
    OtherClipboardOwner()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
    }
    ~OtherClipboardOwner() { xcb_disconnect(m_connection); }
    OtherClipboardOwner(const OtherClipboardOwner &) = delete;
    OtherClipboardOwner &operator=(const OtherClipboardOwner &) = delete;

    // True when this program owns the clipboard afterwards.
    bool take()
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_intern_atom_reply_t *clipboard = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, 9, "CLIPBOARD"), nullptr);
        if (!clipboard)
            return false;
        xcb_set_selection_owner(m_connection, m_window, clipboard->atom, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, clipboard->atom), nullptr);
        const bool taken = owner && owner->owner == m_window;
        std::free(owner);
        std::free(clipboard);
        return taken;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = 0;
};

// The window manager of the test desktop (openbox), which keeps the active window; nothing runs
// when openbox is not installed.
class WindowManager
{
public:
    bool start()
    {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty() || desktop().display().isEmpty())
            return false;
        return m_program.start(openbox, { QStringLiteral("--sm-disable") });
    }
    bool running() const { return m_program.running(); }

private:
    DesktopProgram m_program;
};

// A private connection to a bus; closed with the object.
class Bus
{
public:
    explicit Bus(const QByteArray &address)
    {
        dbus_error_init(&m_error);
        m_connection = dbus_connection_open_private(address.constData(), &m_error);
        if (m_connection && !dbus_bus_register(m_connection, &m_error)) {
            dbus_connection_close(m_connection);
            dbus_connection_unref(m_connection);
            m_connection = nullptr;
        }
    }
    ~Bus()
    {
        if (m_connection) {
            dbus_connection_close(m_connection);
            dbus_connection_unref(m_connection);
        }
        dbus_error_free(&m_error);
    }
    Bus(const Bus &) = delete;
    Bus &operator=(const Bus &) = delete;

    // The reply to a call with `strings` as its arguments, or nothing.
    DBusMessage *call(const char *service, const char *path, const char *interface, const char *method,
                      std::initializer_list<const char *> strings = {})
    {
        if (!m_connection)
            return nullptr;
        DBusMessage *message = dbus_message_new_method_call(service, path, interface, method);
        for (const char *text : strings)
            dbus_message_append_args(message, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
        DBusMessage *reply = dbus_connection_send_with_reply_and_block(m_connection, message, kToolWaitMs, &m_error);
        dbus_message_unref(message);
        dbus_error_free(&m_error);
        return reply;
    }

private:
    DBusConnection *m_connection = nullptr;
    DBusError m_error;
};

// The events someone on the desktop's accessibility bus listens to, as the registry tells the
// applications; the test itself listens to none.
inline QStringList registeredEvents()
{
    Bus session(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    DBusMessage *reply = session.call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    const char *address = nullptr;
    if (!reply || !dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID)) {
        if (reply)
            dbus_message_unref(reply);
        return {};
    }
    Bus accessibility(address);
    dbus_message_unref(reply);
    reply = accessibility.call("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                               "org.a11y.atspi.Registry", "GetRegisteredEvents");
    QStringList events;
    DBusMessageIter top;
    if (reply && dbus_message_iter_init(reply, &top) && dbus_message_iter_get_arg_type(&top) == DBUS_TYPE_ARRAY) {
        DBusMessageIter entries;
        for (dbus_message_iter_recurse(&top, &entries);
             dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&entries)) {
            DBusMessageIter fields;
            dbus_message_iter_recurse(&entries, &fields);
            dbus_message_iter_next(&fields); // the listener's bus name
            const char *event = nullptr;
            if (dbus_message_iter_get_arg_type(&fields) == DBUS_TYPE_STRING) {
                dbus_message_iter_get_basic(&fields, &event);
                events << QString::fromUtf8(event);
            }
        }
    }
    if (reply)
        dbus_message_unref(reply);
    return events;
}

// A boolean property of the desktop's accessibility switch (org.a11y.Status: "IsEnabled",
// "ScreenReaderEnabled"); nothing when it cannot be read.
inline std::optional<bool> accessibilityStatus(const char *property)
{
    Bus session(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    DBusMessage *reply = session.call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                                      "Get", { "org.a11y.Status", property });
    std::optional<bool> value;
    DBusMessageIter top;
    if (reply && dbus_message_iter_init(reply, &top) && dbus_message_iter_get_arg_type(&top) == DBUS_TYPE_VARIANT) {
        DBusMessageIter inner;
        dbus_message_iter_recurse(&top, &inner);
        if (dbus_message_iter_get_arg_type(&inner) == DBUS_TYPE_BOOLEAN) {
            dbus_bool_t flag = false;
            dbus_message_iter_get_basic(&inner, &flag);
            value = flag != 0;
        }
    }
    if (reply)
        dbus_message_unref(reply);
    return value;
}

// True once someone listens to focus changes ("Object:StateChanged:Focused" as the registry
// spells it).
inline bool listensToFocusChanges()
{
    for (QString event : registeredEvents()) {
        if (event.remove(QLatin1Char('-')).compare(QLatin1String("object:statechanged:focused"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace velkarion::e2e
