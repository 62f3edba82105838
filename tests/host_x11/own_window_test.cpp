// The host's own windows on a real desktop: a dialog of the host in front when the shortcut is
// pressed, and a maximized host window hidden by a paste and shown again.
#include "desktop_test.h"

#include <gtest/gtest.h>

using namespace velkarion::e2e;

namespace {

class OwnWindows : public HostTest
{
protected:
    void setUpOnDesktop() override { startHostAndTarget(); }

    // The target's line holds a selection and is focused in the active window.
    void selectInTarget() { prepare(target, QStringLiteral("line"), QStringLiteral("hello big world"), 6, 9); }

    // The host's dialog, in front.
    void dialogInFront()
    {
        const QString line = host.ask(QStringLiteral("dialog"), QStringLiteral("dialog "));
        const quint32 dialog = line.section(QLatin1Char(' '), 1).toUInt();
        ASSERT_NE(dialog, 0u);
        ASSERT_TRUE(eventually([&] { return keyboard.activeWindow() == dialog; })) << "the dialog never came to the front";
    }
};

} // namespace

TEST_F(OwnWindows, TheShortcutWithTheHostsDialogInFrontNeverCapturesTheHost)
{
    // Nothing captured yet: the host only comes forward. Had it read its own dialog, that
    // capture (or its failure) would be the first call below.
    ASSERT_NO_FATAL_FAILURE(dialogInFront());
    keyboard.shortcut();
    ASSERT_TRUE(eventually([&] { return keyboard.activeWindow() == host.window; })) << "the host did not come forward";
    ASSERT_NO_FATAL_FAILURE(selectInTarget());
    auto [method, argument] = pressShortcut();
    ASSERT_EQ(method, QStringLiteral("capture")) << jsonLine(argument).toStdString();
    EXPECT_EQ(argument.value(QStringLiteral("app_id")).toString(), QStringLiteral("text-target"));
    EXPECT_EQ(argument.value(QStringLiteral("text")).toString(), QStringLiteral("big"));

    // With an earlier source, which is not in front: that source is asked for, and refused.
    ASSERT_NO_FATAL_FAILURE(dialogInFront());
    std::tie(method, argument) = pressShortcut();
    EXPECT_EQ(method, QStringLiteral("error")) << jsonLine(argument).toStdString();
    EXPECT_EQ(argument.value(QStringLiteral("message")).toString(), QStringLiteral("Could not safely capture the source app"));
}

TEST_F(OwnWindows, AMaximizedWindowHiddenByAPasteComesBackMaximized)
{
    host.ask(QStringLiteral("maximize"), QStringLiteral("maximize"));
    ASSERT_TRUE(eventually([&] { return keyboard.maximized(host.window); })) << "the window manager did not maximize the host";

    ASSERT_NO_FATAL_FAILURE(selectInTarget());
    auto [method, argument] = pressShortcut();
    ASSERT_EQ(method, QStringLiteral("capture"));
    EXPECT_EQ(host.paste(QStringLiteral("large"), argument.value(QStringLiteral("token"))), QStringLiteral("pasted"));
    ASSERT_TRUE(eventually([&] { return keyboard.wmState(host.window) == 3; })) << "the paste did not minimize the host";

    // The next capture shows the window again, as the application asks after every capture.
    target.ask(QStringLiteral("select line 0 5"), QStringLiteral("ok"));
    std::tie(method, argument) = pressShortcut();
    ASSERT_EQ(method, QStringLiteral("capture"));
    EXPECT_EQ(argument.value(QStringLiteral("text")).toString(), QStringLiteral("hello"));
    EXPECT_TRUE(host.ask(QStringLiteral("call show"), QStringLiteral("reply show")).startsWith(QStringLiteral("reply show ok")));
    EXPECT_TRUE(eventually([&] { return keyboard.wmState(host.window) == 1 && keyboard.activeWindow() == host.window; }))
        << "the host did not come back";
    EXPECT_TRUE(keyboard.maximized(host.window));
}
