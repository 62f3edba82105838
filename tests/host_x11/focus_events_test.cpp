// The X11 host finds the focused field from the applications' focus events: a GTK 3 dialog that
// unfocuses its entry while the shortcut's keys are grabbed, a window with thousands of elements
// before its field, and quitting while a capture waits on an application that does not answer.
#include "desktop_tools.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <csignal>

using namespace velkarion::e2e;

namespace {

QVariant jsonArgument(const QString &line, int skipWords)
{
    return QJsonDocument::fromJson(line.section(QLatin1Char(' '), skipWords).toUtf8()).array().first().toVariant();
}

QString jsonLine(const QVariant &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray { QJsonValue::fromVariant(value) }).toJson(QJsonDocument::Compact));
}

// A GTK 3 dialog with one entry, zenity's.
class Zenity
{
public:
    bool start(const QString &text, Keyboard &keyboard)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("zenity"));
        if (program.isEmpty())
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        desktop().addTo(env);
        m_process.setProcessEnvironment(env);
        m_process.start(program, { QStringLiteral("--entry"), QStringLiteral("--title=Zenity entry"),
                                   QStringLiteral("--entry-text=") + text });
        if (!m_process.waitForStarted(kToolWaitMs))
            return false;
        return eventually([&] {
            window = keyboard.windowOf(m_process.processId());
            return window != 0 && keyboard.activeWindow() == window;
        });
    }
    ~Zenity()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    quint32 window = 0;

private:
    QProcess m_process;
};

class FocusEvents : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_wm = new WindowManager;
        if (!s_wm->start()) {
            delete s_wm;
            s_wm = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_wm;
        s_wm = nullptr;
    }

    void SetUp() override
    {
        if (desktop().display().isEmpty())
            GTEST_SKIP() << "no private desktop: " << desktop().error().toStdString();
        if (!s_wm)
            GTEST_SKIP() << "no window manager (package openbox)";
    }

    // Starts the host and waits until its worker follows focus changes. Its window never takes
    // the focus by itself: the window manager may give it late, from the target under test.
    void startHost()
    {
        QString error;
        ASSERT_TRUE(host.start(qEnvironmentVariable("HOST_DRIVER"), error, { QStringLiteral("--background") }))
            << error.toStdString();
        const QString reply = host.ask(
            QStringLiteral("call initialize ") + jsonLine(QVariantMap {
                { QStringLiteral("excluded_apps"), QVariantList {} },
                { QStringLiteral("hotkey"), QVariantMap { { QStringLiteral("virtualKey"), 87 } } } }),
            QStringLiteral("reply initialize"));
        ASSERT_TRUE(reply.endsWith(QStringLiteral("[{\"hotkey_registered\":true}]"))) << reply.toStdString();
        // Applications learn from the registry which events to send; the host's worker has
        // asked for focus changes once the registry lists them.
        ASSERT_TRUE(eventually([] {
            return listensToFocusChanges();
        })) << "the host never listened to focus changes";
    }

    // The host's call to the application after the shortcut went down (and, unless `hold`,
    // up again); empty when none came.
    std::pair<QString, QVariantMap> pressShortcut(bool hold = false)
    {
        keyboard.press(XK_Alt_L);
        keyboard.press(XK_Shift_L);
        keyboard.press(XK_w);
        if (!hold)
            releaseShortcut();
        const QString line = host.waitFor(QStringLiteral("app "));
        if (line.isEmpty())
            return {};
        return { line.section(QLatin1Char(' '), 1, 1), jsonArgument(line, 2).toMap() };
    }
    void releaseShortcut()
    {
        keyboard.release(XK_w);
        keyboard.release(XK_Shift_L);
        keyboard.release(XK_Alt_L);
    }

    QString paste(const QString &text, const QVariant &token)
    {
        host.send(QStringLiteral("call paste ") + jsonLine(QVariantMap {
                      { QStringLiteral("text"), text }, { QStringLiteral("token"), token } }));
        const QString line = host.waitFor(QStringLiteral("reply paste"));
        return line.startsWith(QStringLiteral("reply paste ok ")) ? jsonArgument(line, 3).toString() : line;
    }

    // The text target's field `name` holds `text` with `start`..`end` selected, focused in the
    // active window.
    void prepare(TextTarget &target, const QString &name, const QString &text, int start, int end)
    {
        target.ask(QStringLiteral("set %1 %2").arg(name, text), QStringLiteral("ok"));
        target.ask(QStringLiteral("focus ") + name, QStringLiteral("ok"));
        target.ask(QStringLiteral("select %1 %2 %3").arg(name).arg(start).arg(end), QStringLiteral("ok"));
        ASSERT_TRUE(eventually([&] { return target.focused(name) && keyboard.activeWindow() == target.window; }))
            << "the target never became active";
    }

    static WindowManager *s_wm;
    Keyboard keyboard;
    LineProcess host;
};

WindowManager *FocusEvents::s_wm = nullptr;

} // namespace

// GTK 3 unfocuses its entry while the shortcut's keys are grabbed: the entry that gained the
// focus last still counts.
TEST_F(FocusEvents, AGtkEntryIsCapturedWhileTheShortcutIsHeld)
{
    startHost();
    Zenity dialog;
    if (!dialog.start(QStringLiteral("hello big world"), keyboard))
        GTEST_SKIP() << "zenity did not start (package zenity)";
    // The toolkit focuses the entry a moment after the window became active; once a capture
    // with the keys let go has found it, the entry has had the focus.
    ASSERT_TRUE(eventually([&] { return pressShortcut().second.value(QStringLiteral("text")) == QStringLiteral("hello big world"); }));
    const auto [method, capture] = pressShortcut(true);
    releaseShortcut();
    ASSERT_EQ(method, QStringLiteral("capture")) << jsonLine(capture).toStdString();
    EXPECT_EQ(capture.value(QStringLiteral("text")).toString(), QStringLiteral("hello big world"));
    EXPECT_NE(capture.value(QStringLiteral("source")).toString(), QStringLiteral("clipboard"));
    EXPECT_EQ(capture.value(QStringLiteral("app_id")).toString(), QStringLiteral("zenity"));
}

// A dialog focused before the host started sent its focus change to nobody: the host asks it,
// finds nothing focused while the keys are grabbed, and takes the entry once it is focused again.
TEST_F(FocusEvents, AnEntryFocusedBeforeTheHostStartedIsFoundWhenTheKeysAreUp)
{
    Zenity dialog;
    if (!dialog.start(QStringLiteral("opened first"), keyboard))
        GTEST_SKIP() << "zenity did not start (package zenity)";
    startHost();
    ASSERT_EQ(keyboard.activeWindow(), dialog.window);
    const auto [method, capture] = pressShortcut();
    ASSERT_EQ(method, QStringLiteral("capture")) << jsonLine(capture).toStdString();
    EXPECT_EQ(capture.value(QStringLiteral("text")).toString(), QStringLiteral("opened first"));
}

TEST_F(FocusEvents, AFieldAfterThousandsOfElementsIsCapturedAndPastedQuickly)
{
    startHost();
    TextTarget target;
    QString error;
    ASSERT_TRUE(target.start(qEnvironmentVariable("TEXT_TARGET"), error, { QStringLiteral("--rows"), QStringLiteral("3000") }))
        << error.toStdString();
    prepare(target, QStringLiteral("line"), QStringLiteral("hello big world"), 6, 9);
    QElapsedTimer clock;
    clock.start();
    const auto [method, capture] = pressShortcut();
    const qint64 took = clock.elapsed();
    ASSERT_EQ(method, QStringLiteral("capture")) << jsonLine(capture).toStdString();
    EXPECT_EQ(capture.value(QStringLiteral("text")).toString(), QStringLiteral("big"));
    // The capture deadline is 3 s; a search of the window took about two.
    EXPECT_LT(took, 1000);
    EXPECT_EQ(paste(QStringLiteral("large"), capture.value(QStringLiteral("token"))), QStringLiteral("pasted"));
    EXPECT_TRUE(eventually([&] { return target.fieldText(QStringLiteral("line")) == QStringLiteral("hello large world"); }));
}

// A Qt application reads the desktop's accessibility switch when it starts; one started after the
// host is captured with nothing forced on. The screen reader's switch stays off.
TEST_F(FocusEvents, TheHostSwitchesAccessibilityOnForApplicationsStartedAfterIt)
{
    startHost();
    EXPECT_EQ(accessibilityStatus("IsEnabled"), true);
    EXPECT_EQ(accessibilityStatus("ScreenReaderEnabled"), false);
    TextTarget target;
    QString error;
    ASSERT_TRUE(target.start(qEnvironmentVariable("TEXT_TARGET"), error, { QStringLiteral("--plain") }))
        << error.toStdString();
    prepare(target, QStringLiteral("line"), QStringLiteral("hello big world"), 6, 9);
    const auto [method, capture] = pressShortcut();
    ASSERT_EQ(method, QStringLiteral("capture")) << jsonLine(capture).toStdString();
    EXPECT_EQ(capture.value(QStringLiteral("text")).toString(), QStringLiteral("big"));
}

// The target stops answering (stopped, as a hung application) while a capture asks it; quitting
// leaves the worker's call behind.
TEST_F(FocusEvents, QuittingDuringACaptureOfAHungApplicationIsQuick)
{
    startHost();
    TextTarget target;
    QString error;
    ASSERT_TRUE(target.start(qEnvironmentVariable("TEXT_TARGET"), error)) << error.toStdString();
    prepare(target, QStringLiteral("line"), QStringLiteral("hello big world"), 6, 9);
    ::kill(pid_t(target.process().processId()), SIGSTOP);
    keyboard.chord({ XK_Alt_L, XK_Shift_L, XK_w });
    QElapsedTimer clock;
    clock.start();
    host.process().closeWriteChannel();
    const bool ended = host.process().waitForFinished(kToolWaitMs);
    const qint64 took = clock.elapsed();
    ::kill(pid_t(target.process().processId()), SIGCONT);
    ASSERT_TRUE(ended);
    EXPECT_EQ(host.process().exitStatus(), QProcess::NormalExit);
    EXPECT_LT(took, 1000);
}
