#pragma once

#include "core/app_config.h"
#include "l10n/locale_resolution.h"

#include <QCoroTask>
#include <QDialog>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace velkarion::engines {
class ServerSupervisor;
}
namespace velkarion::pipeline {
class WorkspaceController;
}

namespace velkarion::ui {

class ShortcutRecorder;

// What the settings screen needs from the running application beyond the workspace and the
// supervisor.
struct SettingsHooks
{
    // The live configuration, and replacing it (everything that reads it follows).
    std::function<core::AppConfig()> liveConfig;
    std::function<void(core::AppConfig)> setLiveConfig;
    // Writes config.json.
    std::function<QCoro::Task<void>(core::AppConfig)> saveConfig;
    // The event outbox: uploading turned off (queued events dropped) or on (queued ones sent).
    std::function<void()> uploadsOff;
    std::function<QCoro::Task<void>()> uploadsOn;
    // The UI language was installed: the host's labels follow it.
    std::function<void(const QString &code)> localize;
    // The theme mode ("system", "light", "dark") to show from now on.
    std::function<void(const QString &mode)> applyTheme;
    // Registers a shortcut with the host, after `previous`; true when it is registered now.
    std::function<QCoro::Task<bool>(QVariantMap spec, std::optional<QVariantMap> previous)>
        changeShortcut;
    // The main window's status line.
    std::function<void(const QString &text)> showStatus;
    // "Send feedback" and "Model storage"; each opens its own dialog over `parent`.
    std::function<void(QWidget *parent)> openFeedback;
    std::function<void(QWidget *parent)> openStorage;
    // Opens a link outside the program (the About page's website and documents).
    std::function<void(const QUrl &)> openUrl;
};

// The settings screen: language and theme take effect when picked; the shortcut is tried out
// while recorded; the update switch and the shortcut are written by Save, which also rewrites
// config.json and restarts the model servers. UI thread.
class SettingsDialog final : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 620;
    static constexpr int kLabelWidth = 148;

    SettingsDialog(pipeline::WorkspaceController &workspace, engines::ServerSupervisor &supervisor,
                   SettingsHooks hooks, QWidget *parent = nullptr);
    ~SettingsDialog() override;

    // The display languages in the order of the list: English, the system's language, then the
    // rest by their shown names in code-unit order.
    static std::vector<l10n::UiLanguage> languageOrder(const QString &systemTag);

    bool isSaving() const { return m_saving; }
    bool shortcutBusy() const { return m_shortcutBusy; }
    const std::optional<QString> &saveError() const { return m_saveError; }
    const core::AppConfig &editedConfig() const { return m_edited; }

    QComboBox *languageBox() const { return m_language; }
    QComboBox *themeBox() const { return m_theme; }
    QCheckBox *updateSwitch() const { return m_updates; }
    ShortcutRecorder *recorder() const { return m_recorder; }
    QPushButton *feedbackButton() const { return m_feedback; }
    QPushButton *storageButton() const { return m_storage; }
    QPushButton *aboutButton() const { return m_about; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *errorLabel() const { return m_error; }

    // Escape and the window's close button: not while saving.
    void reject() override;

Q_SIGNALS:
    // Save has ended, either way (for tests).
    void saveEnded();
    // The close handling has re-registered the live shortcut (for tests).
    void closeHandled();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    QCoro::Task<void> save();
    // Once per dialog: the live shortcut is registered again.
    void handleClose();
    static QCoro::Task<void> registerLiveShortcut(SettingsHooks hooks, QVariantMap spec);
    void retranslate();
    void refresh();
    void languagePicked(int index);
    void themePicked(int index);

    pipeline::WorkspaceController &m_workspace;
    engines::ServerSupervisor &m_supervisor;
    SettingsHooks m_hooks;
    core::AppConfig m_edited;
    bool m_updatesEnabled = true;
    bool m_saving = false;
    bool m_shortcutBusy = false;
    std::optional<QString> m_saveError;
    bool m_closedOnce = false;
    bool m_filling = false;

    QLabel *m_title = nullptr;
    QLabel *m_languageLabel = nullptr;
    QComboBox *m_language = nullptr;
    QLabel *m_themeLabel = nullptr;
    QComboBox *m_theme = nullptr;
    ShortcutRecorder *m_recorder = nullptr;
    QCheckBox *m_updates = nullptr;
    QLabel *m_updatesTitle = nullptr;
    QLabel *m_updatesSubtitle = nullptr;
    QPushButton *m_feedback = nullptr;
    QPushButton *m_storage = nullptr;
    QPushButton *m_about = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace velkarion::ui
