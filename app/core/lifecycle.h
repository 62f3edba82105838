#pragma once

#include "core/app_config.h"
#include "core/app_log.h"
#include "core/app_preferences.h"
#include "core/data_folder.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace velkarion::core {

// What the start-up and quit sequences show; the window implements it.
class StartupView
{
public:
    virtual ~StartupView() = default;
    virtual void showLoading(const QString &uiLanguage) = 0;
    // `settingsPath` is the settings file start-up was dealing with (preferences.json or
    // config.json); absent when the failure came before the data folder was known.
    virtual void showFailure(const QString &uiLanguage, const QString &error,
                             const std::optional<QString> &settingsPath) = 0;
    virtual void showMain(const QString &uiLanguage) = 0;
    virtual void showStatus(const QString &text) = 0;
    virtual void bringToFront() = 0;
    // Ends the process's event loop.
    virtual void quitApplication() = 0;
};

// The application's start-up sequence and its orderly end. Lives on the UI thread.
//
//   booting --start() ok--> running --requestQuit()--> quitting --ok--> (process ends)
//      |                                                  |
//      +--error--> failed                                 +--failure--> running
//
// While booting or failed, a quit request ends the process at once.
class AppLifecycle final
{
public:
    enum class Stage { Booting, Running, Failed };

    explicit AppLifecycle(StartupView &view);

    // Runs start-up to the main window or to the failure screen; never throws. The running
    // steps and the server start, when set, run inside the same error boundary: the running
    // steps (supervisor, workspace, restored preferences) after the configuration is loaded
    // and before the main window shows, the server start right after it shows.
    QCoro::Task<void> start();
    // First-run work between the configuration and the main window (model adoption, setup),
    // inside the same error boundary; it may replace the running configuration.
    void setSetupSteps(std::function<QCoro::Task<void>()> steps) { m_setupSteps = std::move(steps); }
    // The configuration the application runs with from now on. The lanes config.json lists stay
    // known (configuredLanes) so that a save writes them back, not the running ones.
    void setRunningConfig(AppConfig config) { m_config = std::move(config); }
    const QList<Lane> &configuredLanes() const { return m_configuredLanes; }
    // Writes `edited` to config.json with the lanes the file itself lists; the running lanes
    // are the app's own (adopted) and never replace the user's.
    QCoro::Task<void> saveConfig(AppConfig edited);
    void setRunningSteps(std::function<QCoro::Task<void>()> steps) { m_runningSteps = std::move(steps); }
    void setServerStart(std::function<void()> startServers) { m_startServers = std::move(startServers); }
    // Started right after the preferences are read, not waited for; `enabled` is false only
    // when the preference updates.enabled is exactly false.
    void setUpdateCheckStart(std::function<void(bool enabled)> start) { m_updateCheckStart = std::move(start); }
    // Reads the preferences again, as stored now, records a missing first launch and writes
    // them back; the UI language follows a stored choice. For the running steps.
    QCoro::Task<void> rereadPreferences();
    // The quit sequence; a second request while one runs is ignored.
    QCoro::Task<void> requestQuit();
    // Work that must finish before the process may end, run in the order added, before the
    // data folder's write queue drains.
    void addQuitStep(std::function<QCoro::Task<void>()> step);

    // The desktop host's part of start-up, right after the configuration is loaded: `initialize`
    // with the configuration (its reply is kept), then `localize` for the UI language, which the
    // reply's legacy preferences may have changed on a fresh store.
    struct DesktopStart
    {
        std::function<QCoro::Task<QVariantMap>(AppConfig)> initialize;
        std::function<QCoro::Task<void>(QString)> localize;
    };
    void setDesktopStart(DesktopStart start) { m_desktopStart = std::move(start); }
    const QVariantMap &desktopReply() const { return m_desktopReply; }

    Stage stage() const { return m_stage; }
    bool quitting() const { return m_quitting; }
    const QString &uiLanguage() const { return m_uiLanguage; }
    const std::optional<DataFolder> &dataFolder() const { return m_dataFolder; }
    const AppPreferences &preferences() const { return m_preferences; }
    const AppConfig &config() const { return m_config; }
    const AppLog &log() const { return m_log; }

private:
    QCoro::Task<void> runStartSteps();
    // Reads and checks the preferences; true when the first launch had to be recorded.
    bool loadPreferences();

    StartupView &m_view;
    Stage m_stage = Stage::Booting;
    bool m_quitting = false;
    QString m_uiLanguage;
    std::optional<DataFolder> m_dataFolder;
    AppPreferences m_preferences;
    AppConfig m_config;
    AppLog m_log;
    std::vector<std::function<QCoro::Task<void>()>> m_quitSteps;
    DesktopStart m_desktopStart;
    QVariantMap m_desktopReply;
    std::function<QCoro::Task<void>()> m_setupSteps;
    QList<Lane> m_configuredLanes;
    std::function<QCoro::Task<void>()> m_runningSteps;
    std::function<void()> m_startServers;
    std::function<void(bool)> m_updateCheckStart;
    // The settings file the step under way reads; the failure screen names it.
    std::optional<QString> m_settingsPath;
};

// The operating system's preferred locale as a language tag with '-' separators.
QString systemLanguageTag();

} // namespace velkarion::core
