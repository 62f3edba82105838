// The X11 host finds the focused field from the applications' focus events: a GTK 3 dialog that
// unfocuses its entry while the shortcut's keys are grabbed, a window with thousands of elements
// before its field, and quitting while a capture waits on an application that does not answer.
#include "desktop_test.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace velkarion::e2e;

namespace {

// A GTK 3 dialog with one entry, zenity's.
class Zenity
{
public:
    bool start(const QString &text, Keyboard &keyboard)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("zenity"));
        if (program.isEmpty()
            || !m_program.start(program, { QStringLiteral("--entry"), QStringLiteral("--title=Zenity entry"),
                                           QStringLiteral("--entry-text=") + text }))
            return false;
        return eventually([&] {
            window = keyboard.windowOf(m_program.process().processId());
            return window != 0 && keyboard.activeWindow() == window;
        });
    }
    quint32 window = 0;

private:
    DesktopProgram m_program;
};

class FocusEvents : public HostTest
{
protected:
    // Starts the host and waits until its worker follows focus changes. Its window never takes
    // the focus by itself: the window manager may give it late, from the target under test.
    void startHost()
    {
        ASSERT_NO_FATAL_FAILURE(HostTest::startHost({ QStringLiteral("--background") }));
        // Applications learn from the registry which events to send; the host's worker has
        // asked for focus changes once the registry lists them.
        ASSERT_TRUE(eventually([] {
            return listensToFocusChanges();
        })) << "the host never listened to focus changes";
    }

    // The text target, started with `arguments`, holds a selection in its focused line.
    void startTargetWithSelection(const QStringList &arguments = {})
    {
        ASSERT_NO_FATAL_FAILURE(startTarget(target, arguments));
        prepare(target, QStringLiteral("line"), QStringLiteral("hello big world"), 6, 9);
    }
};

} // namespace

// GTK 3 unfocuses its entry while the shortcut's keys are grabbed: the entry that gained the
// focus last still counts.
TEST_F(FocusEvents, AGtkEntryIsCapturedWhileTheShortcutIsHeld)
{
    ASSERT_NO_FATAL_FAILURE(startHost());
    Zenity dialog;
    if (!dialog.start(QStringLiteral("hello big world"), keyboard))
        GTEST_SKIP() << "zenity did not start (package zenity)";
    // The toolkit focuses the entry a moment after the window became active; once a capture
    // with the keys let go has found it, the entry has had the focus.
    ASSERT_TRUE(eventually([&] { return pressShortcut().second.value(QStringLiteral("text")) == QStringLiteral("hello big world"); }));
    const auto [method, capture] = pressShortcut(true);
    keyboard.releaseShortcut();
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
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_EQ(keyboard.activeWindow(), dialog.window);
    const auto [method, capture] = pressShortcut();
    ASSERT_EQ(method, QStringLiteral("capture")) << jsonLine(capture).toStdString();
    EXPECT_EQ(capture.value(QStringLiteral("text")).toString(), QStringLiteral("opened first"));
}

TEST_F(FocusEvents, AFieldAfterThousandsOfElementsIsCapturedAndPastedQuickly)
{
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_NO_FATAL_FAILURE(startTargetWithSelection({ QStringLiteral("--rows"), QStringLiteral("3000") }));
    QElapsedTimer clock;
    clock.start();
    const auto [method, capture] = pressShortcut();
    const qint64 took = clock.elapsed();
    ASSERT_EQ(method, QStringLiteral("capture")) << jsonLine(capture).toStdString();
    EXPECT_EQ(capture.value(QStringLiteral("text")).toString(), QStringLiteral("big"));
    // The capture deadline is 3 s; a search of the window took about two.
    EXPECT_LT(took, 1000);
    EXPECT_EQ(host.paste(QStringLiteral("large"), capture.value(QStringLiteral("token"))), QStringLiteral("pasted"));
    EXPECT_TRUE(eventually([&] { return target.fieldText(QStringLiteral("line")) == QStringLiteral("hello large world"); }));
}

// A Qt application reads the desktop's accessibility switch when it starts; one started after the
// host is captured with nothing forced on. The screen reader's switch stays off.
TEST_F(FocusEvents, TheHostSwitchesAccessibilityOnForApplicationsStartedAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(startHost());
    EXPECT_EQ(accessibilityStatus("IsEnabled"), true);
    EXPECT_EQ(accessibilityStatus("ScreenReaderEnabled"), false);
    ASSERT_NO_FATAL_FAILURE(startTargetWithSelection({ QStringLiteral("--plain") }));
    const auto [method, capture] = pressShortcut();
    ASSERT_EQ(method, QStringLiteral("capture")) << jsonLine(capture).toStdString();
    EXPECT_EQ(capture.value(QStringLiteral("text")).toString(), QStringLiteral("big"));
}

// The target stops answering (stopped, as a hung application) while a capture asks it; quitting
// leaves the worker's call behind.
TEST_F(FocusEvents, QuittingDuringACaptureOfAHungApplicationIsQuick)
{
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_NO_FATAL_FAILURE(startTargetWithSelection());
    const std::optional<double> took = quitDuringHungCapture(host, target, keyboard);
    ASSERT_TRUE(took.has_value());
    EXPECT_EQ(host.process().exitStatus(), QProcess::NormalExit);
    EXPECT_LT(*took, 1000);
}
