#include "core/data_folder.h"
#include "core/lifecycle.h"
#include "core/termination_watcher.h"
#include "core/version.h"
#include "engines/engine_for.h"
#include "engines/lane_status.h"
#include "engines/server_supervisor.h"
#include "pipeline/rating_report.h"
#include "provisioning/tls_trust.h"
#include "pipeline/workspace_controller.h"
#include "provisioning/model_storage.h"
#include "ui/first_run.h"
#include "ui/storage_dialog.h"
#include "ui/shell_window.h"
#include "ui/theme.h"
#include "ui/theme_controller.h"

#include <QApplication>

using namespace velkarion;

int main(int argc, char *argv[])
{
    core::DataFolder::settleLocation();

    QApplication app(argc, argv);
    provisioning::trustCertificatesFromEnvironment();
    QApplication::setApplicationName(QStringLiteral("Velkarion"));
    QApplication::setApplicationVersion(QLatin1String(core::kAppVersion));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ui::productMarkIcon());
    ui::ThemeController theme;

    ui::ShellWindow window;
    core::AppLifecycle lifecycle(window);
    QObject::connect(&window, &ui::ShellWindow::applicationQuitRequested, &app,
                     &QCoreApplication::quit, Qt::QueuedConnection);
    window.setCloseHandler([&lifecycle] { lifecycle.requestQuit(); });
    core::TerminationWatcher termination;
    QObject::connect(&termination, &core::TerminationWatcher::terminationRequested, &window,
                     [&lifecycle] { lifecycle.requestQuit(); });

    window.show();
    // Ratings go nowhere until the event outbox exists.
    pipeline::NullEventSink eventSink;
    std::unique_ptr<engines::ServerSupervisor> supervisor;
    std::unique_ptr<pipeline::WorkspaceController> workspace;
    // Steps between the configuration and the workspace: model adoption and first-run setup.
    const ui::DownloadCatalogs catalogs = ui::downloadCatalogs();
    provisioning::ModelStorage storage(provisioning::modelHome(), catalogs.models,
                                       catalogs.requiredKeys);
    lifecycle.setSetupSteps([&]() -> QCoro::Task<void> {
        co_await ui::prepareModels(lifecycle, window, storage, catalogs.runtime);
    });
    window.setStorageDialogFactory([&](QWidget *parent) -> QDialog * {
        ui::StorageDialogHooks hooks;
        hooks.abandonRequest = [&workspace] { workspace->finish(QStringLiteral("close")); };
        hooks.stopServers = [&supervisor] { return supervisor->stopAll(); };
        hooks.drainWrites = [&lifecycle]() -> QCoro::Task<void> {
            core::DataFolder folder = *lifecycle.dataFolder();
            co_await folder.drain();
        };
        hooks.quit = [&window] { window.quitApplication(); };
        auto dialogStorage = std::make_unique<provisioning::ModelStorage>(
            storage.root(), storage.catalog(), storage.requiredKeys());
        return new ui::StorageDialog(lifecycle.config(), std::move(hooks),
                                     std::move(dialogStorage), parent);
    });
    // Everything after the configuration runs inside start-up's error boundary: a failure here
    // shows the failure screen like any other.
    lifecycle.setRunningSteps([&]() -> QCoro::Task<void> {
        engines::publishServerKey(*lifecycle.dataFolder(), lifecycle.log());
        supervisor = std::make_unique<engines::ServerSupervisor>(lifecycle.config(),
                                                                 lifecycle.dataFolder()->logsPath());
        engines::logLaneFailures(*supervisor, lifecycle.log());
        co_await lifecycle.rereadPreferences();
        theme.setMode(ui::parseThemeMode(lifecycle.preferences().themeMode()));
        workspace = std::make_unique<pipeline::WorkspaceController>(
            lifecycle.config(), *lifecycle.dataFolder(), lifecycle.preferences(),
            engines::engineFactory(*supervisor, lifecycle.config()), eventSink);
        window.setWorkspace(workspace.get(), supervisor.get(), lifecycle.config());
        // In this order: the current request ends, then the servers stop, then writes drain.
        lifecycle.addQuitStep([&workspace]() -> QCoro::Task<void> {
            workspace->finish(QStringLiteral("close"));
            co_return;
        });
        lifecycle.addQuitStep([&supervisor] { return supervisor->stopAll(); });
    });
    // Servers load in the background; the window is usable meanwhile.
    lifecycle.setServerStart([&supervisor] { supervisor->startAll(); });
    lifecycle.start();
    return app.exec();
}
