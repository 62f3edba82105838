#include "desktop_tools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <X11/keysym.h>

#include <gtest/gtest.h>

using namespace velkarion::e2e;

namespace {

constexpr int kWaitMs = kToolWaitMs;

QVariant jsonArgument(const QString &line, int skipWords)
{
    const QString body = line.section(QLatin1Char(' '), skipWords);
    return QJsonDocument::fromJson(body.toUtf8()).array().first().toVariant();
}

QString jsonLine(const QVariant &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray { QJsonValue::fromVariant(value) }).toJson(QJsonDocument::Compact));
}

class X11Host : public ::testing::Test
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
        QString error;
        // The host's window never takes the focus by itself: the window manager may give it late,
        // from the target under test.
        ASSERT_TRUE(host.start(qEnvironmentVariable("HOST_DRIVER"), error, { QStringLiteral("--background") }))
            << error.toStdString();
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

    void sendPaste(const QString &text, const QString &token)
    {
        host.send(QStringLiteral("call paste ") + jsonLine(QVariantMap {
                      { QStringLiteral("text"), text }, { QStringLiteral("token"), token } }));
    }

    // The reply to the paste sent last: "pasted", "copied-only" or the line of an error.
    QString awaitPasteReply()
    {
        const QString line = host.waitFor(QStringLiteral("reply paste"));
        return line.startsWith(QStringLiteral("reply paste ok ")) ? jsonArgument(line, 3).toString() : line;
    }

    QString pasteReply(const QString &text, const QString &token)
    {
        sendPaste(text, token);
        return awaitPasteReply();
    }

    QString fieldText(const QString &name)
    {
        return target.ask(QStringLiteral("text ") + name, QStringLiteral("text ")).mid(5);
    }

    static WindowManager *s_wm;
    Keyboard keyboard;
    LineProcess host;
    TextTarget target;
};

WindowManager *X11Host::s_wm = nullptr;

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
    sendPaste(QStringLiteral("large"), capture.value(QStringLiteral("token")).toString());
    const bool hidden = eventually([&] { return keyboard.wmState(host.window) == 3; });
    OtherClipboardOwner other;
    const bool taken = other.take();
    keyboard.release(XK_Shift_L);
    const QString reply = awaitPasteReply();
    ASSERT_TRUE(hidden) << "the host never hid its window for the paste";
    ASSERT_TRUE(taken);

    EXPECT_EQ(reply, QStringLiteral("copied-only"));
    EXPECT_EQ(fieldText(QStringLiteral("line")), QStringLiteral("hello big world"));
    EXPECT_EQ(fieldText(QStringLiteral("editor")), QString());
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
