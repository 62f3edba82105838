// What the running application does when a capture fails or falls back to the clipboard: the
// window comes forward either way, and a clipboard text is not sent anywhere on its own.
#include "desktop/desktop_bridge.h"
#include "desktop/desktop_handlers.h"

#include "core/app_log.h"
#include "core/data_folder.h"
#include "pipeline/workspace_controller.h"
#include "recording_desktop_host.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace velkarion;
using namespace velkarion::desktop;
using Host = velkarion::test::RecordingDesktopHost;

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A running application whose lanes count what they are asked.
struct Application
{
    Application()
    {
        config.excludedApps = { QStringLiteral("KeePassXC.exe") };
        config.lanes = { core::Lane { QStringLiteral("m"), {}, {} } };
        workspace = std::make_unique<pipeline::WorkspaceController>(
            config, core::DataFolder::openAt(dir.path()), core::AppPreferences(),
            [this](const core::Lane &) -> engines::LaneEngine {
                return [this](engines::ChatPrompt, engines::CancelToken, engines::TextCallback)
                           -> QCoro::Task<engines::GenerationResult> {
                    ++asked;
                    co_return engines::GenerationResult {};
                };
            },
            sink);
        log = std::make_unique<core::AppLog>(core::AppLog::openLog(dir.filePath(QStringLiteral("logs"))));
        bridge.setHandler(runningHandler({ workspace.get(), log.get(), [] {},
                                           [this](const QString &text) { statuses << text; } }));
        workspace->setShowWindow([this] { return bridge.show(); });
    }

    QTemporaryDir dir;
    core::AppConfig config;
    pipeline::NullEventSink sink;
    std::unique_ptr<pipeline::WorkspaceController> workspace;
    std::unique_ptr<core::AppLog> log;
    Host host;
    DesktopBridge bridge { host };
    QStringList statuses;
    int asked = 0;
};

} // namespace

TEST(RunningHandler, AFailedCaptureShowsItsMessageInTheWindowBroughtForward)
{
    Application app;
    app.host.send(QStringLiteral("error"), QVariantMap { { QStringLiteral("message"), QStringLiteral("Could not safely capture the source app") } });
    settle();
    EXPECT_EQ(app.statuses, QStringList { QStringLiteral("Could not safely capture the source app") });
    EXPECT_EQ(app.host.methods(), QStringList { QStringLiteral("show") });
}

TEST(RunningHandler, OnlyASelectionOrAFieldRunsAtOnce)
{
    struct Case
    {
        QVariant source;
        bool runs;
    };
    const Case cases[] = {
        { QStringLiteral("selection"), true },
        { QStringLiteral("field"), true },
        { QStringLiteral("clipboard"), false },
        { QVariant(), false }, // a capture without a source came from the clipboard
    };
    for (const Case &c : cases) {
        Application app;
        QVariantMap capture { { QStringLiteral("text"), QStringLiteral("words") },
                              { QStringLiteral("app_id"), QStringLiteral("mousepad") },
                              { QStringLiteral("app_name"), QStringLiteral("mousepad") } };
        if (c.source.isValid())
            capture.insert(QStringLiteral("source"), c.source);
        app.host.send(QStringLiteral("capture"), capture);
        settle();
        const std::string what = c.source.toString().toStdString();
        EXPECT_EQ(app.workspace->input(), QStringLiteral("words")) << what;
        EXPECT_EQ(app.host.methods(), QStringList { QStringLiteral("show") }) << what;
        EXPECT_EQ(app.asked, c.runs ? 1 : 0) << what;
        EXPECT_EQ(app.workspace->statusMessage().contains(QStringLiteral("mousepad")), !c.runs) << what;
    }

    // An excluded program, named as Linux names it, against a Windows entry.
    Application app;
    app.host.send(QStringLiteral("capture"), QVariantMap { { QStringLiteral("app_id"), QStringLiteral("keepassxc") },
                                                           { QStringLiteral("source"), QStringLiteral("selection") },
                                                           { QStringLiteral("text"), QStringLiteral("secret") } });
    settle();
    EXPECT_TRUE(app.workspace->input().isEmpty());
    EXPECT_TRUE(app.host.calls.isEmpty());
    EXPECT_EQ(app.asked, 0);
}
