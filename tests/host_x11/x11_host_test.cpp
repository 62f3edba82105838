#include "desktop_test.h"

#include <QElapsedTimer>

#include <X11/keysym.h>

#include <gtest/gtest.h>

using namespace velkarion::e2e;

namespace {

constexpr int kWaitMs = kToolWaitMs;

class X11Host : public HostTest
{
protected:
    // The host's window never takes the focus by itself: the window manager may give it late,
    // from the target under test.
    void setUpOnDesktop() override { startHostAndTarget({ QStringLiteral("--background") }); }

    // Prepares a field of the one target.
    void prepare(const QString &name, const QString &text, int start = 0, int end = 0)
    {
        HostTest::prepare(target, name, text, start, end);
    }
};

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

    EXPECT_EQ(host.paste(QStringLiteral("large"), token), QStringLiteral("pasted"));
    EXPECT_TRUE(eventually([&] { return target.fieldText(QStringLiteral("line")) == QStringLiteral("hello large world"); }))
        << target.fieldText(QStringLiteral("line")).toStdString();

    // The token worked once.
    prepare(QStringLiteral("line"), QStringLiteral("hello large world"), 6, 11);
    EXPECT_EQ(host.paste(QStringLiteral("again"), token), QStringLiteral("copied-only"));
    EXPECT_EQ(target.fieldText(QStringLiteral("line")), QStringLiteral("hello large world"));
    EXPECT_EQ(target.ask(QStringLiteral("clipboard"), QStringLiteral("clipboard ")), QStringLiteral("clipboard again"));
}

TEST_F(X11Host, AWholeFieldIsCapturedAndReplacedWhole)
{
    prepare(QStringLiteral("editor"), QStringLiteral("first line of a note"));
    const auto [method, capture] = pressShortcut();
    ASSERT_EQ(method, QStringLiteral("capture"));
    EXPECT_EQ(capture.value(QStringLiteral("text")).toString(), QStringLiteral("first line of a note"));
    EXPECT_EQ(capture.value(QStringLiteral("source")).toString(), QStringLiteral("field"));
    EXPECT_EQ(host.paste(QStringLiteral("The first line."), capture.value(QStringLiteral("token")).toString()),
              QStringLiteral("pasted"));
    EXPECT_TRUE(eventually([&] { return target.fieldText(QStringLiteral("editor")) == QStringLiteral("The first line."); }))
        << target.fieldText(QStringLiteral("editor")).toStdString();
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
        const QString before = target.fieldText(QStringLiteral("line"));
        const QString reply = host.paste(QStringLiteral("large"), capture.value(QStringLiteral("token")).toString());
        keyboard.release(XK_Shift_L);
        EXPECT_EQ(reply, QStringLiteral("copied-only"));
        EXPECT_EQ(target.fieldText(QStringLiteral("line")), before);
        EXPECT_EQ(target.fieldText(QStringLiteral("editor")), QString());
        EXPECT_EQ(target.ask(QStringLiteral("clipboard"), QStringLiteral("clipboard ")), QStringLiteral("clipboard large"));
    }
}

// The clipboard changes hands after the host wrote it and before its keystrokes. A held Shift
// keeps the host waiting for the keyboard; the other client takes the clipboard once the host has
// hidden its window (which it does only after noting its own clipboard ownership), then Shift
// goes up and the host makes its final checks. Were this slower than the paste's one-second
// deadline, the outcome would be the same.
TEST_F(X11Host, AClipboardTakenByAnotherClientMidPasteGetsNoKeystroke)
{
    prepare(QStringLiteral("editor"), QString());
    prepare(QStringLiteral("line"), QStringLiteral("hello big world"), 6, 9);
    const auto [method, capture] = pressShortcut();
    ASSERT_EQ(method, QStringLiteral("capture"));
    ASSERT_EQ(keyboard.wmState(host.window), 1u);

    keyboard.press(XK_Shift_L);
    host.sendPaste(QStringLiteral("large"), capture.value(QStringLiteral("token")).toString());
    const bool hidden = eventually([&] { return keyboard.wmState(host.window) == 3; });
    OtherClipboardOwner other;
    const bool taken = other.take();
    keyboard.release(XK_Shift_L);
    const QString reply = host.awaitPasteReply();
    ASSERT_TRUE(hidden) << "the host never hid its window for the paste";
    ASSERT_TRUE(taken);

    EXPECT_EQ(reply, QStringLiteral("copied-only"));
    EXPECT_EQ(target.fieldText(QStringLiteral("line")), QStringLiteral("hello big world"));
    EXPECT_EQ(target.fieldText(QStringLiteral("editor")), QString());
}

TEST_F(X11Host, AClosedTargetWindowGetsNoPaste)
{
    prepare(QStringLiteral("line"), QStringLiteral("hello big world"), 6, 9);
    const auto [method, capture] = pressShortcut();
    ASSERT_EQ(method, QStringLiteral("capture"));
    target.send(QStringLiteral("quit"));
    ASSERT_TRUE(target.process().waitForFinished(kWaitMs));
    EXPECT_EQ(host.paste(QStringLiteral("large"), capture.value(QStringLiteral("token")).toString()),
              QStringLiteral("copied-only"));
}

TEST_F(X11Host, ACombinationHeldByAnotherClientIsNotRegisteredAndThePreviousOneStays)
{
    HostDriver other;
    QString error;
    ASSERT_TRUE(other.start(qEnvironmentVariable("HOST_DRIVER"), error)) << error.toStdString();
    // The new window takes the focus once the window manager maps it; not later, mid-capture.
    ASSERT_TRUE(eventually([&] { return keyboard.activeWindow() == other.window; }));
    const QVariantMap altShiftW { { QStringLiteral("virtualKey"), 87 } };
    const QString reply = other.initialize({ { QStringLiteral("hotkey"), altShiftW } });
    EXPECT_TRUE(reply.endsWith(QStringLiteral("[{\"hotkey_registered\":false}]"))) << reply.toStdString();

    // The first host keeps Alt+Shift+W when a change to a taken one fails.
    const QVariantMap controlF5 { { QStringLiteral("virtualKey"), 116 }, { QStringLiteral("control"), true } };
    const QString own = other.initialize({ { QStringLiteral("hotkey"), controlF5 } });
    EXPECT_TRUE(own.endsWith(QStringLiteral("[{\"hotkey_registered\":true}]"))) << own.toStdString();
    const QString back = host.initialize({ { QStringLiteral("hotkey"), controlF5 } });
    EXPECT_TRUE(back.endsWith(QStringLiteral("[{\"hotkey_registered\":false}]"))) << back.toStdString();
    prepare(QStringLiteral("line"), QStringLiteral("still works"));
    EXPECT_EQ(pressShortcut().first, QStringLiteral("capture"));
}

namespace {

// A second application that exposes nothing to accessibility, as Qt 6 applications, browsers and
// many others do on a default desktop. Its selections are made with real keys, since only those
// reach the desktop's own selection.
class X11HostPlainTarget : public X11Host
{
protected:
    void setUpOnDesktop() override
    {
        ASSERT_NO_FATAL_FAILURE(X11Host::setUpOnDesktop());
        QString error;
        ASSERT_TRUE(plain.start(
            qEnvironmentVariable("TEXT_TARGET"), error, { QStringLiteral("--no-accessibility") }))
            << error.toStdString();
        ASSERT_EQ(plain.ask(QStringLiteral("accessible"), QStringLiteral("accessible ")),
            QStringLiteral("accessible 0"));
        // The new window takes the focus once the window manager maps it; not later, mid-test.
        ASSERT_TRUE(eventually([&] { return keyboard.activeWindow() == plain.window; }));
    }

    void preparePlain(const QString &text)
    {
        plain.ask(QStringLiteral("set line ") + text, QStringLiteral("ok"));
        plain.ask(QStringLiteral("focus line"), QStringLiteral("ok"));
        ASSERT_TRUE(eventually([&] {
            return plain.focused(QStringLiteral("line")) && keyboard.activeWindow() == plain.window;
        })) << "the plain target never became active";
    }

    // Selects units `start`..`end` of the focused line with Home, arrows and Shift.
    void selectByKeys(TextTarget &app, int start, int end, const QString &expected)
    {
        keyboard.chord({ XK_Home });
        for (int i = 0; i < start; ++i)
            keyboard.chord({ XK_Right });
        keyboard.press(XK_Shift_L);
        for (int i = start; i < end; ++i)
            keyboard.chord({ XK_Right });
        keyboard.release(XK_Shift_L);
        ASSERT_TRUE(eventually([&] {
            return app.ask(QStringLiteral("selection line"), QStringLiteral("selection "))
                == QStringLiteral("selection ") + expected;
        }));
    }

    // Velkarion's window comes forward with the result, as the application asks after a capture.
    void showHost()
    {
        host.ask(QStringLiteral("call show"), QStringLiteral("reply show"));
        ASSERT_TRUE(eventually([&] { return keyboard.activeWindow() == host.window; }));
    }

    TextTarget plain;
};

} // namespace

TEST_F(X11HostPlainTarget, ASelectionWithoutAccessibilityComesFromPrimaryAndIsReplaced)
{
    plain.ask(QStringLiteral("copy an old password"), QStringLiteral("ok"));
    preparePlain(QStringLiteral("hello big world"));
    selectByKeys(plain, 6, 9, QStringLiteral("big"));
    const auto [method, capture] = pressShortcut();
    ASSERT_EQ(method, QStringLiteral("capture")) << jsonLine(capture).toStdString();
    EXPECT_EQ(capture.value(QStringLiteral("text")).toString(), QStringLiteral("big"));
    EXPECT_EQ(capture.value(QStringLiteral("source")).toString(), QStringLiteral("selection"));
    EXPECT_EQ(capture.value(QStringLiteral("app_id")).toString(), QStringLiteral("text-target"));
    const QString token = capture.value(QStringLiteral("token")).toString();
    ASSERT_FALSE(token.isEmpty());

    showHost();
    EXPECT_EQ(host.paste(QStringLiteral("large"), token), QStringLiteral("pasted"));
    EXPECT_TRUE(eventually([&] {
        return plain.fieldText(QStringLiteral("line")) == QStringLiteral("hello large world");
    })) << plain.fieldText(QStringLiteral("line")).toStdString();
}

// The toolkit keeps answering with the old text after a deselection, so the selection is not
// asked: any chance the user had to change it means no keystroke.
TEST_F(X11HostPlainTarget, ASelectionThatMayHaveChangedAfterTheCaptureGetsNoKeystroke)
{
    struct Trial
    {
        const char *what;
        std::function<void()> between; // between the capture and the paste
    };
    const Trial trials[] = {
        { "deselected after going back to the window",
            [&] {
                showHost();
                plain.ask(QStringLiteral("focus line"), QStringLiteral("ok"));
                ASSERT_TRUE(eventually([&] { return keyboard.activeWindow() == plain.window; }));
                keyboard.chord({ XK_End });
                showHost();
            } },
        { "deselected without leaving the window", [&] { keyboard.chord({ XK_End }); } },
    };
    for (const Trial &trial : trials) {
        SCOPED_TRACE(trial.what);
        preparePlain(QStringLiteral("hello big world"));
        selectByKeys(plain, 6, 9, QStringLiteral("big"));
        const auto [method, capture] = pressShortcut();
        ASSERT_EQ(method, QStringLiteral("capture"));
        ASSERT_EQ(capture.value(QStringLiteral("source")).toString(), QStringLiteral("selection"));
        trial.between();
        ASSERT_TRUE(eventually([&] {
            return plain.ask(QStringLiteral("selection line"), QStringLiteral("selection "))
                == QStringLiteral("selection ");
        }));
        EXPECT_EQ(
            host.paste(QStringLiteral("large"), capture.value(QStringLiteral("token")).toString()),
            QStringLiteral("copied-only"));
        EXPECT_EQ(plain.fieldText(QStringLiteral("line")), QStringLiteral("hello big world"));
        EXPECT_EQ(plain.clipboard(), QStringLiteral("large"));
    }
}

TEST_F(X11HostPlainTarget, ASelectionOfAnotherProgramIsNotTaken)
{
    // The accessible target selects something; the plain one, in front, has nothing selected.
    prepare(QStringLiteral("line"), QStringLiteral("not yours"));
    selectByKeys(target, 0, 3, QStringLiteral("not"));
    preparePlain(QStringLiteral("mine"));
    plain.ask(QStringLiteral("copy on the clipboard"), QStringLiteral("ok"));
    const auto [method, capture] = pressShortcut();
    ASSERT_EQ(method, QStringLiteral("capture"));
    EXPECT_EQ(capture.value(QStringLiteral("source")).toString(), QStringLiteral("clipboard"));
    EXPECT_EQ(capture.value(QStringLiteral("text")).toString(), QStringLiteral("on the clipboard"));
    EXPECT_EQ(capture.value(QStringLiteral("token")).toString(), QString());
}

TEST_F(X11HostPlainTarget, AProgramThatNeverHandsOverItsSelectionDoesNotHoldUpTheCapture)
{
    preparePlain(QStringLiteral("hello big world"));
    selectByKeys(plain, 6, 9, QStringLiteral("big"));
    ASSERT_EQ(keyboard.activeWindow(), plain.window);
    plain.ask(QStringLiteral("freeze 4500"), QStringLiteral("ok"));
    QElapsedTimer clock;
    clock.start();
    const auto [method, argument] = pressShortcut();
    const qint64 took = clock.elapsed();
    EXPECT_EQ(method, QStringLiteral("error")) << jsonLine(argument).toStdString();
    // The host's capture deadline is three seconds.
    EXPECT_LT(took, 4000);

    // Once the program answers again, so does the worker.
    ASSERT_TRUE(eventually([&] { return plain.focused(QStringLiteral("line")); }));
    const auto [again, capture] = pressShortcut();
    ASSERT_EQ(again, QStringLiteral("capture"));
    EXPECT_EQ(capture.value(QStringLiteral("text")).toString(), QStringLiteral("big"));
}

// The toolkit hands over even a megabyte at once; the capture reads the beginning, says so, and
// never pastes over a text it did not read whole.
TEST_F(X11HostPlainTarget, AHugeSelectionIsCut)
{
    // 3000 lines of 99 characters and a line break: 300 000 units, about 290 kB.
    const QStringList lines(3000, QString(99, QLatin1Char('x')));
    const QString huge = lines.join(QLatin1Char('\n'));
    plain.ask(QStringLiteral("fill editor 3000"), QStringLiteral("ok"));
    plain.ask(QStringLiteral("focus editor"), QStringLiteral("ok"));
    ASSERT_TRUE(eventually([&] {
        return plain.focused(QStringLiteral("editor")) && keyboard.activeWindow() == plain.window;
    }));
    keyboard.chord({ XK_Control_L, XK_Home });
    keyboard.chord({ XK_Control_L, XK_Shift_L, XK_End });
    ASSERT_TRUE(eventually([&] {
        return plain.ask(QStringLiteral("selection editor"), QStringLiteral("selection ")).size()
            == 10 + huge.size();
    }));
    const auto [method, capture] = pressShortcut();
    ASSERT_EQ(method, QStringLiteral("capture"));
    EXPECT_EQ(capture.value(QStringLiteral("source")).toString(), QStringLiteral("selection"));
    EXPECT_EQ(capture.value(QStringLiteral("text")).toString(), huge.left(3000));
    EXPECT_EQ(capture.value(QStringLiteral("truncated")), QVariant(true));
    EXPECT_EQ(capture.value(QStringLiteral("token")).toString(), QString());
}

// A selection handed over in pieces is put together whole up to the limit, and cut beyond it.
TEST_F(X11Host, ASelectionHandedOverInPiecesIsJoinedOrCut)
{
    struct Case
    {
        int bytes;
        int piece;
        bool cut;
    };
    const Case cases[] = { { 100000, 4096, false }, { 300000, 65536, true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        LineProcess owner;
        QString error;
        ASSERT_TRUE(owner.start(qEnvironmentVariable("PRIMARY_OWNER"), error))
            << error.toStdString();
        ASSERT_TRUE(eventually([&] { return keyboard.activeWindow() == owner.window; }));
        ASSERT_EQ(
            owner.ask(QStringLiteral("own %1 %2").arg(c.bytes).arg(c.piece), QStringLiteral("ok")),
            QStringLiteral("ok"));
        QString digits;
        for (int i = 0; i < c.bytes; ++i)
            digits.append(QChar(u'0' + i % 10));

        const auto [method, capture] = pressShortcut();
        ASSERT_EQ(method, QStringLiteral("capture"));
        EXPECT_EQ(capture.value(QStringLiteral("source")).toString(), QStringLiteral("selection"));
        EXPECT_EQ(
            capture.value(QStringLiteral("text")).toString(), c.cut ? digits.left(3000) : digits);
        EXPECT_EQ(capture.value(QStringLiteral("truncated")), QVariant(c.cut));
        EXPECT_EQ(capture.value(QStringLiteral("token")).toString().isEmpty(), c.cut);
    }
}
