#include "core/data_folder.h"
#include "core/lifecycle.h"
#include "core/termination_watcher.h"
#include "core/version.h"
#include "desktop/desktop_bridge.h"
#include "desktop/desktop_handlers.h"
#include "desktop/localize_labels.h"
#include "desktop/paste_back.h"
#include "desktop/shortcut.h"
#include "engines/engine_for.h"
#include "engines/lane_status.h"
#include "engines/server_supervisor.h"
#include "feedback/event_outbox.h"
#include "feedback/rating_events.h"
#include "feedback/update_check.h"
#include "l10n/catalog.h"
#include "pipeline/rating_report.h"
#include "pipeline/request_store.h"
#include "provisioning/tls_trust.h"
#include "pipeline/workspace_controller.h"
#include "provisioning/model_storage.h"
#include "ui/feedback_dialog.h"
#include "ui/first_run.h"
#include "ui/settings_dialog.h"
#include "ui/storage_dialog.h"
#include "ui/shell_window.h"
#include "ui/theme.h"
#include "ui/theme_controller.h"

#include "desktop_integration.h"
#include "in_process_channel.h"
#include "in_process_system_model_channel.h"
#include "single_instance.h"
#include "tray_icon.h"

#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QUrl>

using namespace velkarion;

namespace {

// The status line tells how it went; a reply of the host ends the request.
QCoro::Task<void> replaceInSource(desktop::DesktopBridge *bridge,
                                  pipeline::WorkspaceController *workspace, ui::ShellWindow *window,
                                  QString text)
{
    const QPointer<pipeline::WorkspaceController> alive(workspace);
    const pipeline::CaptureInfo capture = workspace ? workspace->capture() : pipeline::CaptureInfo();
    QString status;
    bool finish = false;
    try {
        const auto copyLocally = [](const QString &t) { QGuiApplication::clipboard()->setText(t); };
        const desktop::PasteOutcome outcome = co_await desktop::pasteBack(bridge, capture, text, copyLocally);
        status = desktop::pasteStatus(outcome);
        finish = outcome != desktop::PasteOutcome::CopiedLocally;
    } catch (const std::exception &error) {
        status = QString::fromUtf8(error.what());
    }
    window->showStatus(status);
    if (finish && alive)
        alive->finish(QStringLiteral("paste"));
}

// The release site's answer, for the main window's banner; silent when there is none.
QCoro::Task<void> announceUpdate(ui::ShellWindow *window, bool enabled)
{
    const QPointer<ui::ShellWindow> alive(window);
    const std::optional<feedback::UpdateHost> host = feedback::UpdateHost::fromSettings();
    const std::optional<feedback::UpdateInfo> update = co_await feedback::checkForUpdate(enabled, host);
    if (update && alive)
        alive->showUpdate(update->version, update->url);
}

// Rating reports of ended requests go to the event outbox once it exists.
class OutboxRatingSink final : public pipeline::EventSink
{
public:
    OutboxRatingSink(const std::unique_ptr<feedback::EventOutbox> &outbox, const core::AppLog &log)
        : m_outbox(outbox), m_log(log)
    {
    }
    void sendRating(const QString &id, const core::Json &payload, const QString &sourceApp) override
    {
        if (m_outbox)
            feedback::reportRating(*m_outbox, m_log, id, payload, sourceApp);
    }

private:
    const std::unique_ptr<feedback::EventOutbox> &m_outbox;
    const core::AppLog &m_log;
};

} // namespace

int main(int argc, char *argv[])
{
    core::DataFolder::settleLocation();

    QApplication app(argc, argv);
    // From the first moment a window could exist, SIGTERM asks for the orderly quit instead of
    // ending the process outright; the request is handled once the event loop runs.
    core::TerminationWatcher termination;
    provisioning::trustCertificatesFromEnvironment();
    QApplication::setApplicationName(QStringLiteral("Velkarion"));
    QApplication::setApplicationVersion(QLatin1String(core::kAppVersion));
    // Names the installed desktop entry, so Wayland compositors and docks pair the window with it.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELKARION_APP_ID));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ui::productMarkIcon());

    // One instance per data folder: a second start brings the first one forward and ends.
    const host::HostTimings hostTimings;
    host::SingleInstance instance(host::SingleInstance::keyForHome(qEnvironmentVariable("VELKARION_HOME")));
    if (!instance.claim(hostTimings.instanceAnswer))
        return instance.exitCode();

    ui::ThemeController theme;

    ui::ShellWindow window;
    instance.setMainWindow(window);
    host::DesktopIntegration integration(window, host::makeDesktopPlatform(window), hostTimings);
    host::InProcessChannel channel(integration);
    desktop::DesktopBridge bridge(channel);
    bridge.setHandler(desktop::startupHandler(bridge));
    window.setDesktopBridge(&bridge);
    // No platform we build for offers a language model of its own: the channel has no native
    // handler, and `system` lanes report themselves unavailable.
    host::InProcessSystemModelChannel systemModelChannel;
    host::TrayIcon tray(integration);
    QObject::connect(&instance, &host::SingleInstance::showRequested, &integration,
                     &host::DesktopIntegration::showWindow);
    QObject::connect(&integration, &host::DesktopIntegration::quitRequested, &app,
                     &QCoreApplication::quit, Qt::QueuedConnection);

    core::AppLifecycle lifecycle(window);
    lifecycle.setDesktopStart({
        [&bridge](core::AppConfig config) -> QCoro::Task<QVariantMap> {
            const QVariantMap hotkey = desktop::hotkeySpecFromJson(config.hotkey);
            const QVariantMap reply = co_await bridge.initialize(config.excludedApps, hotkey);
            co_return reply;
        },
        [&bridge](QString uiLanguage) -> QCoro::Task<void> {
            const QVariantMap labels = desktop::localizeLabels(uiLanguage, false);
            co_await bridge.localize(labels);
        },
    });
    // The quit sequence ends by asking the host to end the process.
    QObject::connect(&window, &ui::ShellWindow::applicationQuitRequested, &app, [&bridge] { bridge.quit(); });
    // The window's close button asks the application, through the host, as any host would.
    window.setCloseHandler([&integration] { integration.requestClose(); });
    QObject::connect(&termination, &core::TerminationWatcher::terminationRequested, &window,
                     [&lifecycle] { lifecycle.requestQuit(); });

    window.show();
    std::unique_ptr<feedback::EventOutbox> outbox;
    OutboxRatingSink eventSink(outbox, lifecycle.log());
    std::unique_ptr<engines::ServerSupervisor> supervisor;
    // Declared before the workspace, which hands it records for as long as it exists.
    std::unique_ptr<pipeline::RequestStore> records;
    std::unique_ptr<pipeline::WorkspaceController> workspace;
    // Steps between the configuration and the workspace: model adoption and first-run setup.
    const ui::DownloadCatalogs catalogs = ui::downloadCatalogs();
    provisioning::ModelStorage storage(provisioning::modelHome(), catalogs.models,
                                       catalogs.requiredKeys);
    lifecycle.setSetupSteps([&]() -> QCoro::Task<void> {
        co_await ui::prepareModels(lifecycle, window, storage, catalogs.runtime);
    });
    lifecycle.setUpdateCheckStart([&window](bool enabled) { announceUpdate(&window, enabled); });
    window.setLinkOpener([&bridge](QString url) { return bridge.openUrl(std::move(url)); });
    // Shortcut changes from the settings screen, one after another.
    desktop::ShortcutChanger shortcuts(bridge, [&lifecycle] { return lifecycle.config().excludedApps; });
    const auto storageDialog = [&](QWidget *parent) {
        ui::StorageDialogHooks hooks;
        hooks.abandonRequest = [&workspace] { workspace->finish(QStringLiteral("close")); };
        hooks.stopServers = [&supervisor] { return supervisor->stopAll(); };
        hooks.drainWrites = [&lifecycle, &outbox]() -> QCoro::Task<void> {
            co_await outbox->pendingOps();
            core::DataFolder folder = *lifecycle.dataFolder();
            co_await folder.drain();
        };
        hooks.quit = [&window] { window.quitApplication(); };
        auto dialogStorage = std::make_unique<provisioning::ModelStorage>(
            storage.root(), storage.catalog(), storage.requiredKeys());
        auto *dialog = new ui::StorageDialog(lifecycle.config(), std::move(hooks),
                                             std::move(dialogStorage), parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    };
    window.setSettingsDialogFactory([&](QWidget *parent) -> QDialog * {
        ui::SettingsHooks hooks;
        hooks.liveConfig = [&lifecycle] { return lifecycle.config(); };
        hooks.setLiveConfig = [&lifecycle, &workspace](core::AppConfig config) {
            workspace->setConfig(config);
            lifecycle.setRunningConfig(std::move(config));
        };
        hooks.saveConfig = [&lifecycle](core::AppConfig edited) { return lifecycle.saveConfig(std::move(edited)); };
        hooks.localize = [&bridge](const QString &code) {
            bridge.localize(desktop::localizeLabels(code, true));
        };
        hooks.applyTheme = [&theme](const QString &mode) { theme.setMode(ui::parseThemeMode(mode)); };
        hooks.changeShortcut = [&shortcuts](QVariantMap spec, std::optional<QVariantMap> previous) {
            return shortcuts.change(std::move(spec), std::move(previous));
        };
        hooks.showStatus = [&window](const QString &text) { window.showStatus(text); };
        hooks.openStorage = storageDialog;
        hooks.openFeedback = [&](QWidget *parent) {
            // The language the user sees now (Settings may have changed it), not the system's.
            auto *dialog = new ui::FeedbackDialog(
                *outbox, l10n::shownUiLanguage(),
                [&bridge](const QUrl &url) { bridge.openUrl(url.toString()); }, parent);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        };
        // The outbox reads the running configuration: switching off takes effect at once, before
        // the rest of the edited copy becomes live.
        hooks.uploadsOff = [&lifecycle, &outbox, setLive = hooks.setLiveConfig] {
            core::AppConfig running = lifecycle.config();
            running.sendFeedback = false;
            setLive(std::move(running));
            outbox->applyUploadSetting();
        };
        hooks.uploadsOn = [&outbox] { return outbox->applyUploadSetting(); };
        hooks.openUrl = [&bridge](const QUrl &url) { bridge.openUrl(url.toString()); };
        return new ui::SettingsDialog(*workspace, *supervisor, std::move(hooks), parent);
    });
    // Everything after the configuration runs inside start-up's error boundary: a failure here
    // shows the failure screen like any other.
    lifecycle.setRunningSteps([&]() -> QCoro::Task<void> {
        // One key for every process of the data folder, so that this window and velkarion-cli
        // use one server per lane, whichever of them started it.
        QString keyError;
        if (!engines::shareServerKey(*lifecycle.dataFolder(), &keyError))
            lifecycle.log().write(QStringLiteral("server key"), keyError);
        supervisor = std::make_unique<engines::ServerSupervisor>(lifecycle.config(),
                                                                 lifecycle.dataFolder()->logsPath());
        engines::logLaneFailures(*supervisor, lifecycle.log());
        co_await lifecycle.rereadPreferences();
        // The feedback store: what earlier runs left is uploaded from now on.
        outbox = std::make_unique<feedback::EventOutbox>(
            lifecycle.dataFolder()->root(), lifecycle.config(), feedback::IngestEndpoint::fromSettings());
        outbox->load();
        theme.setMode(ui::parseThemeMode(lifecycle.preferences().themeMode()));
        workspace = std::make_unique<pipeline::WorkspaceController>(
            lifecycle.config(), *lifecycle.dataFolder(), lifecycle.preferences(),
            engines::engineFactory(*supervisor, lifecycle.config()), eventSink);
        records = std::make_unique<pipeline::RequestStore>(
            pipeline::recordsFolder(lifecycle.config().dataRepo, lifecycle.dataFolder()->root()),
            lifecycle.log());
        workspace->setRequestStore(records.get());
        window.setWorkspace(workspace.get(), supervisor.get(), lifecycle.config());
        workspace->setShowWindow([&bridge] { return bridge.show(); });

        // The host learns the saved window choices and the full set of labels.
        const bool onTop = workspace->alwaysOnTop();
        co_await bridge.pin(onTop);
        const QVariantMap labels = desktop::localizeLabels(lifecycle.uiLanguage(), true);
        co_await bridge.localize(labels);
        const QVariant registered = lifecycle.desktopReply().value(QStringLiteral("hotkey_registered"));
        if (registered.typeId() == QMetaType::Bool && !registered.toBool())
            window.showStatus(QCoreApplication::translate(
                "Velkarion", "Global shortcut is unavailable; choose another shortcut in Settings."));
        bridge.setHandler(desktop::runningHandler({ workspace.get(), &lifecycle.log(),
                                                    [&lifecycle] { lifecycle.requestQuit(); },
                                                    [&window](const QString &text) { window.showStatus(text); } }));
        // In this order: the current request ends, the servers stop, the feedback store
        // finishes its file work, then writes drain.
        lifecycle.addQuitStep([&workspace]() -> QCoro::Task<void> {
            workspace->finish(QStringLiteral("close"));
            co_return;
        });
        lifecycle.addQuitStep([&supervisor] { return supervisor->stopAll(); });
        lifecycle.addQuitStep([&outbox] { return outbox->pendingOps(); });
        lifecycle.addQuitStep([&records] { return records->drain(); });
    });
    // Servers load in the background; the window is usable meanwhile.
    lifecycle.setServerStart([&supervisor] { supervisor->startAll(); });
    // Replace: through the host when the source field can be verified, else a plain copy.
    QObject::connect(&window, &ui::ShellWindow::pasteBackRequested, &window,
                     [&bridge, &workspace, &window](const QString &text) {
                         replaceInSource(&bridge, workspace.get(), &window, text);
                     });
    lifecycle.start();
    return app.exec();
}
