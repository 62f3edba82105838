/*
 * Gets the models ready during start-up, as one coroutine whose order matters. The storage adopts
 * what it can first, the resulting configuration becomes the running one, and an installer built
 * from it then decides whether setup is needed. If so, the setup page is shown and awaited.
 */
#include "ui/first_run.h"

#include "core/lifecycle.h"
#include "provisioning/lane_paths.h"
#include "provisioning/model_storage.h"
#include "provisioning/runtime_installer.h"
#include "ui/setup_page.h"
#include "ui/shell_window.h"

#include <QCoroSignal>
#include <QPointer>

namespace velkarion::ui {

QCoro::Task<void> prepareModels(core::AppLifecycle &lifecycle, ShellWindow &window,
                                provisioning::ModelStorage &storage,
                                provisioning::ModelCatalogEntry runtime)
{
    const QString appHome = lifecycle.dataFolder()->root();
    const core::AppConfig loaded = lifecycle.config();
    const core::AppConfig running = co_await provisioning::adoptForChannel(storage, loaded, appHome);
    lifecycle.setRunningConfig(running);

    // Lives in the coroutine frame, so it stays valid for the page throughout the wait below.
    provisioning::RuntimeInstaller installer(
        storage, appHome, provisioning::provisionedConfig(running, storage), std::move(runtime));
    const bool needed = co_await installer.needsSetup();
    if (!needed)
        co_return;

    QPointer<SetupPage> page = new SetupPage(installer, lifecycle.log());
    window.showSetup(page, lifecycle.uiLanguage());
    // Closing the window now ends the process without coming back here.
    co_await qCoro(page.data(), &SetupPage::completed);
}

} // namespace velkarion::ui
