#include "desktop/desktop_bridge.h"
#include "desktop/desktop_handlers.h"
#include "desktop/localize_labels.h"
#include "desktop/paste_back.h"

#include "core/app_log.h"
#include "core/data_folder.h"
#include "pipeline/workspace_controller.h"
#include "recording_desktop_host.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cmath>

using namespace velkarion;
using namespace velkarion::desktop;
using namespace velkarion::test;
using Host = RecordingDesktopHost;

namespace {

// Lets queued work (latch wake-ups, handlers) run.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(DesktopBridge, EveryOperationSendsItsMethodAndArgument)
{
    Host host;
    DesktopBridge bridge(host);
    host.replies[QStringLiteral("initialize")] = core::ChannelReply::success(QVariantMap { { QStringLiteral("hotkey_registered"), true } });
    const QVariantMap hotkey { { QStringLiteral("virtualKey"), 87 } };

    const QVariantMap registered = runTask(bridge.initialize({ QStringLiteral("KeePassXC") }, hotkey));
    runTask(bridge.localize({ { QStringLiteral("tooltip"), QStringLiteral("Velkarion") } }));
    runTask(bridge.show());
    runTask(bridge.hide());
    runTask(bridge.pin(true));
    runTask(bridge.growHeight(42.5));
    runTask(bridge.openUrl(QStringLiteral("https://example.org")));
    runTask(bridge.openPath(QStringLiteral("/tmp")));
    runTask(bridge.requestPermission(QVariant()));
    const QString pasted = runTask(bridge.paste(QStringLiteral("text"), QStringLiteral("7")));
    runTask(bridge.quit());

    EXPECT_EQ(registered.value(QStringLiteral("hotkey_registered")), QVariant(true));
    EXPECT_EQ(pasted, QStringLiteral("copied-only")); // a null reply
    const QList<Host::Call> expected {
        { QStringLiteral("initialize"),
          QVariantMap { { QStringLiteral("excluded_apps"), QStringList { QStringLiteral("KeePassXC") } },
                        { QStringLiteral("hotkey"), hotkey } } },
        { QStringLiteral("localize"), QVariantMap { { QStringLiteral("tooltip"), QStringLiteral("Velkarion") } } },
        { QStringLiteral("show"), QVariant() },
        { QStringLiteral("hide"), QVariant() },
        { QStringLiteral("pin"), true },
        { QStringLiteral("growHeight"), 42.5 },
        { QStringLiteral("openUrl"), QStringLiteral("https://example.org") },
        { QStringLiteral("openPath"), QStringLiteral("/tmp") },
        { QStringLiteral("requestPermission"), QVariant() },
        { QStringLiteral("paste"), QVariantMap { { QStringLiteral("text"), QStringLiteral("text") },
                                                 { QStringLiteral("token"), QStringLiteral("7") } } },
        { QStringLiteral("quit"), QVariant() },
    };
    ASSERT_EQ(host.calls.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(host.calls[i].method, expected[i].method);
        EXPECT_EQ(host.calls[i].argument, expected[i].argument) << expected[i].method.toStdString();
        EXPECT_EQ(host.calls[i].argument.typeId(), expected[i].argument.typeId()) << expected[i].method.toStdString();
    }
}

TEST(DesktopBridge, ErrorRepliesBecomeErrorsWithCodeAndMessage)
{
    Host host;
    DesktopBridge bridge(host);
    host.replies[QStringLiteral("openUrl")] = core::ChannelReply::error(QStringLiteral("open_url"), QStringLiteral("Could not open the link (system error 22)"));
    host.replies[QStringLiteral("paste")] = core::ChannelReply::error(QStringLiteral("busy"), QStringLiteral("A capture or paste is already pending"));
    host.replies[QStringLiteral("foo")] = core::ChannelReply::notImplemented();
    try {
        runTask(bridge.openUrl(QStringLiteral("ftp://x")));
        FAIL() << "no error";
    } catch (const DesktopError &error) {
        EXPECT_EQ(error.code(), QStringLiteral("open_url"));
        EXPECT_STREQ(error.what(), "Could not open the link (system error 22)");
    }
    EXPECT_THROW(runTask(bridge.paste(QStringLiteral("t"), QStringLiteral("1"))), DesktopError);
    EXPECT_THROW(runTask(bridge.send(QStringLiteral("foo"), QVariant())), DesktopError);
    host.replies[QStringLiteral("paste")] = core::ChannelReply::success(QStringLiteral("pasted"));
    EXPECT_EQ(runTask(bridge.paste(QStringLiteral("t"), QStringLiteral("1"))), QStringLiteral("pasted"));
}

TEST(DesktopBridge, WhileStartingOnlyQuitIsAnsweredByQuittingAtOnce)
{
    Host host;
    DesktopBridge bridge(host);
    bridge.setHandler(startupHandler(bridge));
    host.send(QStringLiteral("capture"), QVariantMap { { QStringLiteral("text"), QStringLiteral("x") } });
    host.send(QStringLiteral("close"));
    host.send(QStringLiteral("error"), QVariantMap { { QStringLiteral("message"), QStringLiteral("m") } });
    host.send(QStringLiteral("foo"), 5);
    settle();
    EXPECT_TRUE(host.calls.isEmpty());
    host.send(QStringLiteral("quit"));
    settle();
    EXPECT_EQ(host.methods(), QStringList { QStringLiteral("quit") });
}

TEST(DesktopBridge, CaptureMapsFillTheCaptureWithDefaults)
{
    struct Case
    {
        QVariantMap map;
        pipeline::CaptureInfo expected;
    };
    pipeline::CaptureInfo full;
    full.text = QStringLiteral("hello");
    full.inputSource = QStringLiteral("selection");
    full.sourceApp = QStringLiteral("kate");
    full.sourceAppName = QStringLiteral("kate");
    full.windowTitle = QStringLiteral("notes.txt — Kate");
    full.token = QStringLiteral("3");
    full.captureTruncated = true;
    pipeline::CaptureInfo empty;
    empty.inputSource = QStringLiteral("clipboard");
    pipeline::CaptureInfo notTruncated = empty;
    notTruncated.text = QStringLiteral("x");
    const Case cases[] = {
        { { { QStringLiteral("text"), QStringLiteral("hello") }, { QStringLiteral("source"), QStringLiteral("selection") },
            { QStringLiteral("app_id"), QStringLiteral("kate") }, { QStringLiteral("app_name"), QStringLiteral("kate") },
            { QStringLiteral("title"), QStringLiteral("notes.txt — Kate") }, { QStringLiteral("token"), QStringLiteral("3") },
            { QStringLiteral("truncated"), true } },
          full },
        { {}, empty },
        { { { QStringLiteral("text"), QStringLiteral("x") }, { QStringLiteral("truncated"), 1 } }, notTruncated },
    };
    for (const Case &c : cases)
        EXPECT_EQ(captureFromMap(c.map), c.expected);
}

namespace {

// A running application's workspace whose lanes never answer.
struct Workspace
{
    Workspace()
    {
        config.excludedApps = { QStringLiteral("KeePassXC") };
        config.lanes = { core::Lane { QStringLiteral("m"), {}, {} } };
        controller = std::make_unique<pipeline::WorkspaceController>(
            config, core::DataFolder::openAt(dir.path()), core::AppPreferences(),
            [](const core::Lane &) -> engines::LaneEngine {
                return [](engines::ChatPrompt, engines::CancelToken, engines::TextCallback)
                           -> QCoro::Task<engines::GenerationResult> {
                    engines::GenerationResult result;
                    result.error = QStringLiteral("no model here");
                    co_return result;
                };
            },
            sink);
    }
    QTemporaryDir dir;
    core::AppConfig config;
    pipeline::NullEventSink sink;
    std::unique_ptr<pipeline::WorkspaceController> controller;
};

} // namespace

TEST(DesktopBridge, TheRunningHandlerActsOnCaptureCloseQuitAndError)
{
    Workspace workspace;
    Host host;
    DesktopBridge bridge(host);
    const core::AppLog log = core::AppLog::openLog(workspace.dir.filePath(QStringLiteral("logs")));
    int quits = 0;
    QStringList statuses;
    bridge.setHandler(runningHandler({ workspace.controller.get(), &log, [&] { ++quits; },
                                       [&](const QString &text) { statuses << text; } }));
    workspace.controller->setShowWindow([&bridge] { return bridge.show(); });

    // An excluded program in another letter case: nothing shown, nothing run.
    host.send(QStringLiteral("capture"), QVariantMap { { QStringLiteral("app_id"), QStringLiteral("keepassxc") },
                                                       { QStringLiteral("text"), QStringLiteral("secret") } });
    settle();
    EXPECT_EQ(workspace.controller->statusMessage(), QString::fromLatin1(pipeline::kExcludedAppStatus));
    EXPECT_TRUE(workspace.controller->input().isEmpty());
    EXPECT_TRUE(host.calls.isEmpty());

    host.send(QStringLiteral("capture"), QVariantMap { { QStringLiteral("app_id"), QStringLiteral("kate") },
                                                       { QStringLiteral("text"), QStringLiteral("Hello there") } });
    settle();
    EXPECT_EQ(workspace.controller->input(), QStringLiteral("Hello there"));
    EXPECT_EQ(workspace.controller->capture().inputSource, QStringLiteral("clipboard"));
    EXPECT_EQ(host.methods(), QStringList { QStringLiteral("show") });

    host.send(QStringLiteral("close"));
    host.send(QStringLiteral("error"), QVariantMap { { QStringLiteral("message"), QStringLiteral("Could not safely capture the source app") } });
    host.send(QStringLiteral("error"), QVariantMap());
    host.send(QStringLiteral("quit"));
    host.send(QStringLiteral("foo"));
    settle();
    EXPECT_FALSE(workspace.controller->currentRequest());
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(statuses, (QStringList { QStringLiteral("Could not safely capture the source app"),
                                       QStringLiteral("Desktop integration failed") }));
    const QByteArray written = readFile(log.path());
    EXPECT_TRUE(written.contains("  native  Could not safely capture the source app\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("  native  desktop integration\n")) << written.toStdString();
}

TEST(PasteBack, OnlyAVerifiableCaptureIsPastedByTheHost)
{
    struct Case
    {
        const char *source;
        const char *token;
        bool truncated;
        QVariant reply;
        bool hostAsked;
        PasteOutcome outcome;
    };
    const Case cases[] = {
        { "selection", "4", false, QStringLiteral("pasted"), true, PasteOutcome::Pasted },
        { "field", "4", false, QStringLiteral("pasted"), true, PasteOutcome::Pasted },
        { "field", "4", false, QStringLiteral("copied-only"), true, PasteOutcome::CopiedAfterPaste },
        { "selection", "4", false, QVariant(), true, PasteOutcome::CopiedAfterPaste },
        { "field", "4", true, QStringLiteral("pasted"), false, PasteOutcome::CopiedLocally },
        { "selection", "", false, QStringLiteral("pasted"), false, PasteOutcome::CopiedLocally },
        { "clipboard", "4", false, QStringLiteral("pasted"), false, PasteOutcome::CopiedLocally },
        { "edit", "", false, QStringLiteral("pasted"), false, PasteOutcome::CopiedLocally },
    };
    for (const Case &c : cases) {
        Host host;
        DesktopBridge bridge(host);
        host.replies[QStringLiteral("paste")] = core::ChannelReply::success(c.reply);
        pipeline::CaptureInfo capture;
        capture.inputSource = QLatin1String(c.source);
        capture.token = QLatin1String(c.token);
        capture.captureTruncated = c.truncated;
        QStringList copied;
        const PasteOutcome outcome = runTask(pasteBack(&bridge, capture, QStringLiteral("result"),
                                                       [&](const QString &t) { copied << t; }));
        EXPECT_EQ(outcome, c.outcome) << c.source << " " << c.token;
        EXPECT_EQ(host.calls.size(), c.hostAsked ? 1 : 0);
        EXPECT_EQ(copied.size(), c.hostAsked ? 0 : 1);
    }
}

TEST(PasteBack, StatusTexts)
{
    EXPECT_EQ(pasteStatus(PasteOutcome::Pasted), QStringLiteral("Replaced"));
    EXPECT_EQ(pasteStatus(PasteOutcome::CopiedAfterPaste),
              QStringLiteral("Could not verify the original text field. The result was copied; paste it manually."));
    EXPECT_EQ(pasteStatus(PasteOutcome::CopiedLocally), QStringLiteral("Copied"));
}

TEST(LocalizeLabels, MenuLabelsFirstThenTheTrayAndTheProductName)
{
    const QVariantMap start = localizeLabels(QStringLiteral("en"), false);
    EXPECT_EQ(QStringList(start.keys()).size(), localizeKeys(false).size());
    EXPECT_EQ(start.value(QStringLiteral("nativeAbout")), QVariant(QStringLiteral("About Velkarion")));
    EXPECT_EQ(start.value(QStringLiteral("nativeEdit")), QVariant(QStringLiteral("Edit")));
    EXPECT_FALSE(start.contains(QStringLiteral("open")));
    const QStringList keys = localizeKeys(true);
    EXPECT_EQ(keys.first(), QStringLiteral("nativeApp"));
    EXPECT_EQ(keys.mid(keys.size() - 4), (QStringList { QStringLiteral("open"), QStringLiteral("capture"),
                                                        QStringLiteral("quit"), QStringLiteral("tooltip") }));
    const QVariantMap korean = localizeLabels(QStringLiteral("ko"), true);
    EXPECT_EQ(korean.value(QStringLiteral("tooltip")), QVariant(QStringLiteral("벨카리온")));
    EXPECT_EQ(korean.value(QStringLiteral("open")), QVariant(QStringLiteral("벨카리온 열기")));
    for (const QString &key : keys)
        EXPECT_FALSE(korean.value(key).toString().isEmpty()) << key.toStdString();
}
