// Where a platform does the window's actions natively (Windows), the desktop integration hands
// them over and words their errors with that platform's numbers.
#include "desktop_integration.h"

#include "test_support.h"

#include <QDialog>
#include <QWidget>

#include <cmath>
#include <limits>

using namespace velkarion::host;

namespace {

struct NativeCalls
{
    std::vector<bool> pins;
    std::vector<double> grows;
    std::vector<std::u16string> urls;
    std::vector<std::u16string> paths;
    int urlCode = 0;
    int pathCode = 0;
};

class RecordingNativeWindow final : public NativeWindow
{
public:
    explicit RecordingNativeWindow(NativeCalls &calls)
        : m_calls(calls)
    {
    }
    void pin(bool onTop) override { m_calls.pins.push_back(onTop); }
    void growHeight(double amount) override { m_calls.grows.push_back(amount); }
    int openUrl(const std::u16string &url) override
    {
        m_calls.urls.push_back(url);
        return m_calls.urlCode;
    }
    int openPath(const std::u16string &path) override
    {
        m_calls.paths.push_back(path);
        return m_calls.pathCode;
    }
    void setTimer(PollTimer, bool) override { }

private:
    NativeCalls &m_calls;
};

HostReply call(DesktopIntegration &integration, const QString &method, const QVariant &argument)
{
    HostReply answer = HostReply::notImplemented();
    integration.handleCall(method, argument, [&answer](const HostReply &reply) { answer = reply; });
    return answer;
}

struct NativeFixture
{
    QWidget window;
    NativeCalls calls;
    std::unique_ptr<DesktopIntegration> integration;
    NativeFixture()
    {
        DesktopPlatform platform = makeClipboardOnlyPlatform();
        platform.native = std::make_unique<RecordingNativeWindow>(calls);
        platform.errorSystem = QStringLiteral("Windows");
        integration = std::make_unique<DesktopIntegration>(window, std::move(platform));
    }
};

} // namespace

TEST(DesktopIntegrationNative, PinAndGrowHeightGoToTheWindowOnlyWithTheirArguments)
{
    NativeFixture fixture;
    for (const QVariant &argument : { QVariant(true), QVariant(false), QVariant(1), QVariant() })
        EXPECT_EQ(call(*fixture.integration, QStringLiteral("pin"), argument).kind, HostReply::Kind::Success);
    EXPECT_EQ(fixture.calls.pins, (std::vector<bool> { true, false, false, false }));

    const QVariant arguments[] = { QVariant(12.5), QVariant(40), QVariant(QStringLiteral("40")), QVariant() };
    for (const QVariant &argument : arguments) {
        const HostReply reply = call(*fixture.integration, QStringLiteral("growHeight"), argument);
        EXPECT_EQ(reply.kind, HostReply::Kind::Success);
        EXPECT_FALSE(reply.value.isValid());
    }
    // Only a double is an amount; the native side applies the rest of the rule.
    EXPECT_EQ(fixture.calls.grows, (std::vector<double> { 12.5 }));
}

TEST(DesktopIntegrationNative, LinkAndPathFailuresCarryTheWindowsErrorNumber)
{
    NativeFixture fixture;
    fixture.calls.urlCode = 87;
    HostReply reply = call(*fixture.integration, QStringLiteral("openUrl"), QStringLiteral("http://x"));
    EXPECT_EQ(reply.kind, HostReply::Kind::Error);
    EXPECT_EQ(reply.code, QStringLiteral("open_url"));
    EXPECT_EQ(reply.message, QStringLiteral("Could not open the link (Windows error 87)"));
    // A non-string reaches the window as the empty link, which it refuses.
    call(*fixture.integration, QStringLiteral("openUrl"), QVariant(5));
    EXPECT_EQ(fixture.calls.urls, (std::vector<std::u16string> { u"http://x", u"" }));

    fixture.calls.pathCode = 2;
    reply = call(*fixture.integration, QStringLiteral("openPath"), QStringLiteral("C:/missing.txt"));
    EXPECT_EQ(reply.code, QStringLiteral("open_path"));
    EXPECT_EQ(reply.message, QStringLiteral("Could not open the file or folder (Windows error 2)"));

    fixture.calls.urlCode = 0;
    reply = call(*fixture.integration, QStringLiteral("openUrl"), QStringLiteral("https://velkarion.app"));
    EXPECT_EQ(reply.kind, HostReply::Kind::Success);
}

namespace {

// The toolkit's windows with ids, as on a desktop with window access.
struct WindowFixture
{
    QWidget window;
    std::unique_ptr<DesktopIntegration> integration;
    WindowFixture()
    {
        DesktopPlatform platform = makeClipboardOnlyPlatform();
        platform.windowIdOf = [](QWidget *widget) { return WindowId(widget->winId()); };
        integration = std::make_unique<DesktopIntegration>(window, std::move(platform));
    }
};

} // namespace

TEST(DesktopIntegrationWindows, EveryTopLevelWindowOfTheProcessIsTheHostsOwn)
{
    WindowFixture fixture;
    fixture.window.show();
    QDialog dialog(&fixture.window);
    dialog.show();
    QWidget document;
    document.show();
    for (QWidget *own : std::initializer_list<QWidget *> { &fixture.window, &dialog, &document })
        EXPECT_TRUE(fixture.integration->isOwnWindow(WindowId(own->winId()))) << own->metaObject()->className();
    const WindowId unknown = WindowId(document.winId()) + 1000;
    EXPECT_FALSE(fixture.integration->isOwnWindow(unknown));
    EXPECT_FALSE(fixture.integration->isOwnWindow(0));
}

TEST(DesktopIntegrationWindows, ShowBringsBackAMinimizedWindowAsItWas)
{
    for (const bool maximized : { true, false }) {
        WindowFixture fixture;
        if (maximized)
            fixture.window.showMaximized();
        else
            fixture.window.show();
        fixture.window.showMinimized();
        ASSERT_TRUE(fixture.window.isMinimized());
        EXPECT_EQ(call(*fixture.integration, QStringLiteral("show"), QVariant()).kind, HostReply::Kind::Success);
        EXPECT_FALSE(fixture.window.isMinimized());
        EXPECT_TRUE(fixture.window.isVisible());
        EXPECT_EQ(fixture.window.isMaximized(), maximized);
    }
}
