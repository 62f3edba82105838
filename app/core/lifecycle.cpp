#include "core/lifecycle.h"

#include "core/error_hooks.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/time_format.h"
#include "core/version.h"

#include <QCoreApplication>
#include <QLocale>

namespace velkarion::core {

QString systemLanguageTag()
{
    const QStringList languages = QLocale::system().uiLanguages();
    QString tag = languages.isEmpty() ? QLocale::system().name() : languages.first();
    return tag.replace(QLatin1Char('_'), QLatin1Char('-'));
}

AppLifecycle::AppLifecycle(StartupView &view)
    : m_view(view)
{
}

void AppLifecycle::addQuitStep(std::function<QCoro::Task<void>()> step)
{
    m_quitSteps.push_back(std::move(step));
}

QCoro::Task<void> AppLifecycle::start()
{
    m_uiLanguage = systemLanguageTag();
    m_view.showLoading(m_uiLanguage);
    std::exception_ptr failure;
    try {
        co_await runStartSteps();
        if (m_setupSteps)
            co_await m_setupSteps();
        if (m_runningSteps)
            co_await m_runningSteps();
        m_quitting = false;
        m_stage = Stage::Running;
        m_view.showMain(m_uiLanguage);
        if (m_startServers)
            m_startServers();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    m_stage = Stage::Failed;
    const QString text = errorText(failure);
    // Before the log is opened nothing may be written; from then on the reason is kept.
    if (m_log.isOpen())
        m_log.write(QStringLiteral("start-failed"), text);
    qCInfo(lcCore) << "start-up failed:" << text;
    m_view.showFailure(m_uiLanguage, text, m_settingsPath);
}

bool AppLifecycle::loadPreferences()
{
    m_settingsPath = m_dataFolder->preferencesPath();
    m_preferences = AppPreferences(m_dataFolder->readPreferences());
    m_preferences.checkTypes();
    if (const auto language = m_preferences.uiLanguage())
        m_uiLanguage = *language;
    if (m_preferences.hasFirstLaunch())
        return false;
    m_preferences.set(QLatin1String(prefkeys::kFirstLaunch), toStd(isoUtc(nowMicros())));
    return true;
}

QCoro::Task<void> AppLifecycle::runStartSteps()
{
    m_dataFolder = DataFolder::open();

    const bool firstLaunch = loadPreferences();
    if (m_updateCheckStart)
        m_updateCheckStart(m_preferences.updatesEnabled());
    if (firstLaunch) {
        Json map = m_preferences.map();
        co_await m_dataFolder->writePreferences(std::move(map));
    }
    m_settingsPath = m_dataFolder->configPath();

    m_log = AppLog::openLog(m_dataFolder->logsPath());
    installErrorHooks(m_log);
    m_log.write(QStringLiteral("start"), QStringLiteral("velkarion ") + QLatin1String(kAppVersion));

    m_config = co_await loadConfig(*m_dataFolder);
    m_configuredLanes = m_config.lanes;

    if (m_desktopStart.initialize) {
        const AppConfig config = m_config;
        m_desktopReply = co_await m_desktopStart.initialize(config);
        // A fresh store takes the language of an earlier installation, if the host knows one.
        const QVariantMap legacy = m_desktopReply.value(QStringLiteral("legacy_preferences")).toMap();
        const QVariant legacyLanguage = legacy.value(QStringLiteral("uiLanguage"));
        bool fresh = true;
        for (const auto &item : m_preferences.map().items())
            fresh = fresh && item.key() == prefkeys::kFirstLaunch;
        if (fresh && legacyLanguage.typeId() == QMetaType::QString)
            m_uiLanguage = legacyLanguage.toString();
    }
    if (m_desktopStart.localize) {
        const QString language = m_uiLanguage;
        co_await m_desktopStart.localize(language);
    }
}

QCoro::Task<void> AppLifecycle::saveConfig(AppConfig edited)
{
    AppConfig file = edited;
    file.lanes = m_configuredLanes;
    const DataFolder folder = *m_dataFolder;
    co_await core::saveConfig(folder, file);
    edited.lanes = m_config.lanes;
    m_config = std::move(edited);
}

QCoro::Task<void> AppLifecycle::rereadPreferences()
{
    loadPreferences();
    Json map = m_preferences.map();
    co_await m_dataFolder->writePreferences(std::move(map));
    m_settingsPath = m_dataFolder->configPath();
}

QCoro::Task<void> AppLifecycle::requestQuit()
{
    if (m_quitting)
        co_return;
    if (m_stage != Stage::Running) {
        m_view.quitApplication();
        co_return;
    }
    m_quitting = true;
    m_log.write(QStringLiteral("quit"), QStringLiteral("requested"));

    std::exception_ptr failure;
    try {
        for (const auto &step : m_quitSteps)
            co_await step();
        co_await m_dataFolder->drain();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        m_view.quitApplication();
        co_return;
    }
    m_quitting = false;
    const QString text = errorText(failure);
    m_log.write(QStringLiteral("quit-failed"), text);
    m_view.showStatus(QCoreApplication::translate("Velkarion", "Could not save") + QStringLiteral(": ")
                      + text);
    m_view.bringToFront();
}

} // namespace velkarion::core
