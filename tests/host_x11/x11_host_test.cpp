#include "desktop_session.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <memory>

using velkarion::e2e::desktop;

namespace {

constexpr int kWaitMs = 15000;

// A helper program that answers lines on standard input with lines on standard output.
class LineProcess
{
public:
    bool start(const QString &program, QString &error)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        desktop().addTo(env);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setReadChannel(QProcess::StandardOutput);
        m_process.start(program, {});
        if (!m_process.waitForStarted(kWaitMs)) {
            error = program + QStringLiteral(" did not start");
            return false;
        }
        const QString ready = waitFor(QStringLiteral("ready "));
        if (ready.isEmpty()) {
            error = program + QStringLiteral(" never got ready: ") + QString::fromLocal8Bit(m_process.readAllStandardError());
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
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void send(const QString &line) { m_process.write((line + QLatin1Char('\n')).toUtf8()); m_process.waitForBytesWritten(kWaitMs); }

    // The next line that starts with `prefix`, from lines not yet taken; empty after the limit.
    QString waitFor(const QString &prefix, int limitMs = kWaitMs)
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

    void dropLines() { m_lines.clear(); }
    QProcess &process() { return m_process; }
    quint32 window = 0;

private:
    QProcess m_process;
    QStringList m_lines;
};

QVariant jsonArgument(const QString &line, int skipWords)
{
    const QString body = line.section(QLatin1Char(' '), skipWords);
    return QJsonDocument::fromJson(body.toUtf8()).array().first().toVariant();
}

QString jsonLine(const QVariant &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray { QJsonValue::fromVariant(value) }).toJson(QJsonDocument::Compact));
}

// Keys pressed on the test desktop's keyboard, as a user would.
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
    void press(xcb_keysym_t keysym) { fake(keysym, XCB_KEY_PRESS); }
    void release(xcb_keysym_t keysym) { fake(keysym, XCB_KEY_RELEASE); }
    void chord(std::initializer_list<xcb_keysym_t> keys)
    {
        for (xcb_keysym_t k : keys)
            press(k);
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            release(*it);
    }
    quint32 activeWindow()
    {
        const xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, 18, "_NET_ACTIVE_WINDOW"), nullptr);
        quint32 window = 0;
        if (atom) {
            xcb_get_property_reply_t *reply = xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, 0, m_root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            if (reply && xcb_get_property_value_length(reply) == 4)
                window = *static_cast<quint32 *>(xcb_get_property_value(reply));
            free(reply);
        }
        free(const_cast<xcb_intern_atom_reply_t *>(atom));
        return window;
    }

private:
    void fake(xcb_keysym_t keysym, quint8 type)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        xcb_test_fake_input(m_connection, type, codes ? codes[0] : 0, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        free(codes);
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    xcb_connection_t *m_connection = nullptr;
    xcb_key_symbols_t *m_symbols = nullptr;
    xcb_window_t m_root = 0;
};

// Polls `check` until it holds or the limit passes; the desktop answers asynchronously.
template<typename F>
bool eventually(F check, int limitMs = kWaitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!check()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

class X11Host : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (desktop().display().isEmpty())
            return;
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty())
            return;
        s_wm = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        desktop().addTo(env);
        s_wm->setProcessEnvironment(env);
        s_wm->start(openbox, { QStringLiteral("--sm-disable") });
        s_wm->waitForStarted(kWaitMs);
    }
    static void TearDownTestSuite()
    {
        if (s_wm) {
            s_wm->terminate();
            if (!s_wm->waitForFinished(5000))
                s_wm->kill();
            delete s_wm;
            s_wm = nullptr;
        }
    }

    void SetUp() override
    {
        if (desktop().display().isEmpty())
            GTEST_SKIP() << "no private desktop: " << desktop().error().toStdString();
        if (!s_wm)
            GTEST_SKIP() << "no window manager (package openbox)";
        QString error;
        ASSERT_TRUE(host.start(qEnvironmentVariable("HOST_DRIVER"), error)) << error.toStdString();
        const QString reply = host.ask(
            QStringLiteral("call initialize ") + jsonLine(QVariantMap {
                { QStringLiteral("excluded_apps"), QVariantList {} },
                { QStringLiteral("hotkey"), QVariantMap { { QStringLiteral("virtualKey"), 87 } } } }),
            QStringLiteral("reply initialize"));
        ASSERT_TRUE(reply.endsWith(QStringLiteral("[{\"hotkey_registered\":true}]"))) << reply.toStdString();
        ASSERT_TRUE(target.start(qEnvironmentVariable("TEXT_TARGET"), error)) << error.toStdString();
    }

    // The target's field `name` holds `text` (with `start`..`end` selected) and has the focus in
    // the active window.
    void prepare(const QString &name, const QString &text, int start = 0, int end = 0)
    {
        target.ask(QStringLiteral("set %1 %2").arg(name, text), QStringLiteral("ok"));
        target.ask(QStringLiteral("focus ") + name, QStringLiteral("ok"));
        if (start != end)
            target.ask(QStringLiteral("select %1 %2 %3").arg(name).arg(start).arg(end), QStringLiteral("ok"));
        ASSERT_TRUE(eventually([&] {
            return target.ask(QStringLiteral("active"), QStringLiteral("active ")) == QStringLiteral("active 1 ") + name
                && keyboard.activeWindow() == target.window;
        })) << "the target never became active";
    }

    // Presses the global shortcut; the host's call to the application.
    std::pair<QString, QVariantMap> pressShortcut()
    {
        keyboard.chord({ XK_Alt_L, XK_Shift_L, XK_w });
        const QString line = host.waitFor(QStringLiteral("app "));
        if (line.isEmpty())
            return {};
        return { line.section(QLatin1Char(' '), 1, 1), jsonArgument(line, 2).toMap() };
    }

    QString pasteReply(const QString &text, const QString &token)
    {
        const QString line = host.ask(QStringLiteral("call paste ") + jsonLine(QVariantMap {
                                          { QStringLiteral("text"), text }, { QStringLiteral("token"), token } }),
                                      QStringLiteral("reply paste"));
        return line.startsWith(QStringLiteral("reply paste ok ")) ? jsonArgument(line, 3).toString() : line;
    }

    QString fieldText(const QString &name)
    {
        return target.ask(QStringLiteral("text ") + name, QStringLiteral("text ")).mid(5);
    }

    static QProcess *s_wm;
    Keyboard keyboard;
    LineProcess host;
    LineProcess target;
};

QProcess *X11Host::s_wm = nullptr;

} // namespace

TEST_F(X11Host, TheShortcutCapturesASelectionAndReplacePastesIntoTheSameField)
{
    prepare(QStringLiteral("line"), QStringLiteral("hello big world"), 6, 9);
    const auto [method, capture] = pressShortcut();
    ASSERT_EQ(method, QStringLiteral("capture")) << jsonLine(capture).toStdString();
    EXPECT_EQ(capture.value(QStringLiteral("text")).toString(), QStringLiteral("big"));
    EXPECT_EQ(capture.value(QStringLiteral("source")).toString(), QStringLiteral("selection"));
    EXPECT_EQ(capture.value(QStringLiteral("app_id")).toString(), QStringLiteral("text-target"));
    EXPECT_EQ(capture.value(QStringLiteral("title")).toString(), QStringLiteral("Text target"));
    EXPECT_EQ(capture.value(QStringLiteral("truncated")), QVariant(false));
    const QString token = capture.value(QStringLiteral("token")).toString();
    ASSERT_FALSE(token.isEmpty());

    EXPECT_EQ(pasteReply(QStringLiteral("large"), token), QStringLiteral("pasted"));
    EXPECT_TRUE(eventually([&] { return fieldText(QStringLiteral("line")) == QStringLiteral("hello large world"); }))
        << fieldText(QStringLiteral("line")).toStdString();

    // The token worked once.
    prepare(QStringLiteral("line"), QStringLiteral("hello large world"), 6, 11);
    EXPECT_EQ(pasteReply(QStringLiteral("again"), token), QStringLiteral("copied-only"));
    EXPECT_EQ(fieldText(QStringLiteral("line")), QStringLiteral("hello large world"));
    EXPECT_EQ(target.ask(QStringLiteral("clipboard"), QStringLiteral("clipboard ")), QStringLiteral("clipboard again"));
}

TEST_F(X11Host, AWholeFieldIsCapturedAndReplacedWhole)
{
    prepare(QStringLiteral("editor"), QStringLiteral("first line of a note"));
    const auto [method, capture] = pressShortcut();
    ASSERT_EQ(method, QStringLiteral("capture"));
    EXPECT_EQ(capture.value(QStringLiteral("text")).toString(), QStringLiteral("first line of a note"));
    EXPECT_EQ(capture.value(QStringLiteral("source")).toString(), QStringLiteral("field"));
    EXPECT_EQ(pasteReply(QStringLiteral("The first line."), capture.value(QStringLiteral("token")).toString()),
              QStringLiteral("pasted"));
    EXPECT_TRUE(eventually([&] { return fieldText(QStringLiteral("editor")) == QStringLiteral("The first line."); }))
        << fieldText(QStringLiteral("editor")).toStdString();
}

TEST_F(X11Host, APasswordFieldIsNeverRead)
{
    prepare(QStringLiteral("password"), QStringLiteral("hunter2"));
    const auto [method, argument] = pressShortcut();
    EXPECT_EQ(method, QStringLiteral("error"));
    EXPECT_EQ(argument.value(QStringLiteral("message")).toString(), QStringLiteral("Could not safely capture the source app"));
}

TEST_F(X11Host, AnyDoubtEndsAsACopyWithoutAKeystroke)
{
    struct Trial
    {
        const char *what;
        std::function<void()> before; // between the capture and the paste
    };
    const Trial trials[] = {
        { "field edited", [&] { target.ask(QStringLiteral("set line hello bug world"), QStringLiteral("ok"));
                                 target.ask(QStringLiteral("select line 6 9"), QStringLiteral("ok")); } },
        { "focus moved", [&] { target.ask(QStringLiteral("focus editor"), QStringLiteral("ok")); } },
        { "modifier held", [&] { keyboard.press(XK_Shift_L); } },
    };
    for (const Trial &trial : trials) {
        SCOPED_TRACE(trial.what);
        prepare(QStringLiteral("editor"), QString());
        prepare(QStringLiteral("line"), QStringLiteral("hello big world"), 6, 9);
        const auto [method, capture] = pressShortcut();
        ASSERT_EQ(method, QStringLiteral("capture"));
        trial.before();
        const QString before = fieldText(QStringLiteral("line"));
        const QString reply = pasteReply(QStringLiteral("large"), capture.value(QStringLiteral("token")).toString());
        keyboard.release(XK_Shift_L);
        EXPECT_EQ(reply, QStringLiteral("copied-only"));
        EXPECT_EQ(fieldText(QStringLiteral("line")), before);
        EXPECT_EQ(fieldText(QStringLiteral("editor")), QString());
        EXPECT_EQ(target.ask(QStringLiteral("clipboard"), QStringLiteral("clipboard ")), QStringLiteral("clipboard large"));
    }
}

TEST_F(X11Host, AClosedTargetWindowGetsNoPaste)
{
    prepare(QStringLiteral("line"), QStringLiteral("hello big world"), 6, 9);
    const auto [method, capture] = pressShortcut();
    ASSERT_EQ(method, QStringLiteral("capture"));
    target.send(QStringLiteral("quit"));
    ASSERT_TRUE(target.process().waitForFinished(kWaitMs));
    EXPECT_EQ(pasteReply(QStringLiteral("large"), capture.value(QStringLiteral("token")).toString()),
              QStringLiteral("copied-only"));
}

TEST_F(X11Host, ACombinationHeldByAnotherClientIsNotRegisteredAndThePreviousOneStays)
{
    LineProcess other;
    QString error;
    ASSERT_TRUE(other.start(qEnvironmentVariable("HOST_DRIVER"), error)) << error.toStdString();
    // The new window takes the focus once the window manager maps it; not later, mid-capture.
    ASSERT_TRUE(eventually([&] { return keyboard.activeWindow() == other.window; }));
    const QString reply = other.ask(
        QStringLiteral("call initialize ") + jsonLine(QVariantMap {
            { QStringLiteral("hotkey"), QVariantMap { { QStringLiteral("virtualKey"), 87 } } } }),
        QStringLiteral("reply initialize"));
    EXPECT_TRUE(reply.endsWith(QStringLiteral("[{\"hotkey_registered\":false}]"))) << reply.toStdString();

    // The first host keeps Alt+Shift+W when a change to a taken one fails.
    const QString own = other.ask(
        QStringLiteral("call initialize ") + jsonLine(QVariantMap {
            { QStringLiteral("hotkey"), QVariantMap { { QStringLiteral("virtualKey"), 116 }, { QStringLiteral("control"), true } } } }),
        QStringLiteral("reply initialize"));
    EXPECT_TRUE(own.endsWith(QStringLiteral("[{\"hotkey_registered\":true}]"))) << own.toStdString();
    const QString back = host.ask(
        QStringLiteral("call initialize ") + jsonLine(QVariantMap {
            { QStringLiteral("hotkey"), QVariantMap { { QStringLiteral("virtualKey"), 116 }, { QStringLiteral("control"), true } } } }),
        QStringLiteral("reply initialize"));
    EXPECT_TRUE(back.endsWith(QStringLiteral("[{\"hotkey_registered\":false}]"))) << back.toStdString();
    prepare(QStringLiteral("line"), QStringLiteral("still works"));
    EXPECT_EQ(pressShortcut().first, QStringLiteral("capture"));
}
