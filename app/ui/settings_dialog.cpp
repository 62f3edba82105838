/*
 * Builds the modal settings dialog and applies the user's changes along two paths. Language and
 * theme picks go straight to the workspace and the host hooks, while the shortcut and the update
 * switch wait in m_edited and m_updatesEnabled for save(). That coroutine locks the dialog through
 * m_saving, stops the servers, writes the configuration, updates the live copy and starts the
 * servers again. refresh() sets the controls from the current state, and retranslate() ends by
 * calling it. However the dialog ends, handleClose() registers the live shortcut once more, so a
 * shortcut that was tried but not saved is undone.
 */
#include "ui/settings_dialog.h"

#include "core/errors.h"
#include "desktop/shortcut.h"
#include "engines/server_supervisor.h"
#include "l10n/catalog.h"
#include "pipeline/workspace_controller.h"
#include "ui/legal_pages.h"
#include "ui/page_widgets.h"
#include "ui/shortcut_recorder.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace velkarion::ui {

namespace {

// Looks the string up under the fixed context "Velkarion" instead of the class name that tr()
// would use. A string without a translation comes back as it is.
QString text(const char *source)
{
    return QCoreApplication::translate("Velkarion", source);
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A quiet line, not the text colour.
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// These values are the item data of the theme box and are compared with the workspace's
// themeMode(). Their order is tied to the item numbers 0, 1 and 2 in retranslate(), so change both
// together.
const char *const kThemeModes[] = { "system", "light", "dark" };

// The same configuration, through the file format: what Save would write, or the format's error.
core::AppConfig roundTrip(const core::AppConfig &config)
{
    const core::Json encoded = core::encodeConfig(config);
    return core::parseConfig(core::Json::parse(encoded.dump()));
}

// The language the program is shown in now.
QString shownUiLanguage(const pipeline::WorkspaceController &workspace)
{
    // The installed language wins over the stored preference, so the box shows what is on screen.
    // With nothing installed and no preference, the result is "en".
    const QString installed = l10n::installedUiLanguage();
    if (!installed.isEmpty())
        return installed;
    return workspace.uiLanguage().value_or(QStringLiteral("en"));
}

} // namespace

// Moves entries one by one from a copy of the table to the result, so no language is lost or
// listed twice. If the system tag normalizes to "en", the second take() finds nothing and the
// sorted rest follows directly after English.
std::vector<l10n::UiLanguage> SettingsDialog::languageOrder(const QString &systemTag)
{
    std::vector<l10n::UiLanguage> rest = l10n::uiLanguageTable();
    std::vector<l10n::UiLanguage> order;
    const auto take = [&rest, &order](const QString &code) {
        const auto found = std::find_if(rest.begin(), rest.end(),
                                        [&code](const l10n::UiLanguage &l) { return l.code == code; });
        if (found == rest.end())
            return;
        // Copy first, then erase: erasing invalidates the iterator.
        order.push_back(*found);
        rest.erase(found);
    };
    take(QStringLiteral("en"));
    take(l10n::normalizeUiLanguage(systemTag));
    // QString's operator< compares UTF-16 code units.
    std::sort(rest.begin(), rest.end(),
              [](const l10n::UiLanguage &a, const l10n::UiLanguage &b) { return a.name < b.name; });
    order.insert(order.end(), rest.begin(), rest.end());
    return order;
}

SettingsDialog::SettingsDialog(pipeline::WorkspaceController &workspace,
                               engines::ServerSupervisor &supervisor, SettingsHooks hooks,
                               QWidget *parent)
    : QDialog(parent)
    , m_workspace(workspace)
    , m_supervisor(supervisor)
    , m_hooks(std::move(hooks))
    , m_updatesEnabled(workspace.preferences().updatesEnabled())
{
    setModal(true);
    setObjectName(QStringLiteral("settingsDialog"));
    // A copy through the file format shares nothing with the live configuration.
    try {
        m_edited = roundTrip(m_hooks.liveConfig());
    } catch (...) {
        // A live configuration that fails the format check must not keep the dialog from opening.
        // save() runs the same check on m_edited and shows the error there.
        m_edited = m_hooks.liveConfig();
    }

    auto *outer = new QVBoxLayout(this);
    auto *scroll = page::verticalScrollArea(this);
    auto *content = new QWidget(scroll);
    content->setFixedWidth(kWidth);
    scroll->setWidget(content);
    // The content has a fixed width, so the scroll area also needs room for the vertical bar;
    // otherwise the bar would cover part of a row.
    scroll->setMinimumWidth(kWidth + scroll->verticalScrollBar()->sizeHint().width());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_title = new QLabel(content);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(22);
    m_title->setFont(titleFont);
    column->addWidget(m_title);

    // The label is taken by reference to the member pointer: the lambda creates the label and
    // stores it there, and its text comes later from retranslate().
    const auto labelledRow = [content, column](QLabel *&label, QWidget *field) {
        auto *row = new QHBoxLayout;
        label = new QLabel(content);
        label->setFixedWidth(kLabelWidth);
        row->addWidget(label);
        row->addWidget(field);
        row->addStretch();
        column->addLayout(row);
    };
    m_language = new QComboBox(content);
    m_language->setObjectName(QStringLiteral("languageBox"));
    for (const l10n::UiLanguage &language : languageOrder(QLocale::system().name()))
        m_language->addItem(language.name, language.code);
    labelledRow(m_languageLabel, m_language);
    m_theme = new QComboBox(content);
    m_theme->setObjectName(QStringLiteral("themeBox"));
    // Items start without a label and get it in retranslate(); only the data identifies the mode.
    for (const char *mode : kThemeModes)
        m_theme->addItem(QString(), QString::fromLatin1(mode));
    labelledRow(m_themeLabel, m_theme);

    ShortcutRecorderHooks recorderHooks;
    // The recorder reads and writes the dialog's copy, so a recorded shortcut reaches the live
    // configuration only through save(). The change hook, in contrast, goes directly to the host.
    recorderHooks.current = [this] { return desktop::hotkeySpecFromJson(m_edited.hotkey); };
    recorderHooks.store = [this](QVariantMap spec) { m_edited.hotkey = desktop::hotkeySpecToJson(spec); };
    recorderHooks.change = m_hooks.changeShortcut;
    // While the recorder reports busy, refresh() keeps Save disabled and save() itself returns at
    // once.
    recorderHooks.busy = [this](bool busy) {
        m_shortcutBusy = busy;
        refresh();
    };
    m_recorder = new ShortcutRecorder(std::move(recorderHooks), content);
    column->addWidget(m_recorder);

    auto *updatesRow = new QHBoxLayout;
    auto *updatesTexts = new QVBoxLayout;
    updatesTexts->setSpacing(2);
    m_updatesTitle = new QLabel(content);
    m_updatesSubtitle = new QLabel(content);
    setRole(m_updatesSubtitle, role::kSecondary);
    updatesTexts->addWidget(m_updatesTitle);
    updatesTexts->addWidget(m_updatesSubtitle);
    m_updates = new QCheckBox(content);
    m_updates->setObjectName(QStringLiteral("updateSwitch"));
    m_updates->setChecked(m_updatesEnabled);
    // Only remembers the choice; save() compares it with the stored preference and writes it if
    // they differ.
    connect(m_updates, &QCheckBox::toggled, this, [this](bool on) { m_updatesEnabled = on; });
    updatesRow->addLayout(updatesTexts, 1);
    updatesRow->addWidget(m_updates);
    column->addLayout(updatesRow);

    column->addWidget(divider(content));
    auto *links = new QHBoxLayout;
    m_feedback = new QPushButton(content);
    m_feedback->setObjectName(QStringLiteral("feedbackButton"));
    setRole(m_feedback, role::kText);
    connect(m_feedback, &QPushButton::clicked, this, [this] {
        if (m_hooks.openFeedback)
            m_hooks.openFeedback(this);
    });
    m_storage = new QPushButton(content);
    m_storage->setObjectName(QStringLiteral("storageButton"));
    setRole(m_storage, role::kText);
    connect(m_storage, &QPushButton::clicked, this, [this] {
        if (m_hooks.openStorage)
            m_hooks.openStorage(this);
    });
    // The feedback form exists only where the application provides it.
    m_feedback->setEnabled(bool(m_hooks.openFeedback));
    links->addWidget(m_feedback);
    links->addWidget(m_storage);
    links->addStretch();
    column->addLayout(links);

    column->addWidget(divider(content));
    m_about = new QPushButton(content);
    m_about->setObjectName(QStringLiteral("aboutButton"));
    setRole(m_about, role::kText);
    m_about->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    m_about->setStyleSheet(QStringLiteral("text-align: left;"));
    connect(m_about, &QPushButton::clicked, this, [this] {
        auto *about = new AboutDialog(l10n::shownUiLanguage(),
                                      [this](const QUrl &url) {
                                          if (m_hooks.openUrl)
                                              m_hooks.openUrl(url);
                                      },
                                      this);
        // open() returns immediately, so the About dialog has to delete itself when closed, or one
        // would pile up under this dialog for each click.
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->open();
    });
    column->addWidget(m_about);

    m_error = new QLabel(content);
    m_error->setObjectName(QStringLiteral("saveError"));
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setRole(m_error, role::kError);
    column->addWidget(m_error);
    column->addStretch();

    outer->addWidget(scroll, 1);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // them from another field.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &SettingsDialog::reject);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setAutoDefault(false);
    setRole(m_save, role::kFilled);
    // The returned task is dropped on purpose of the signature: the coroutine keeps its own frame
    // and runs on after the click handler has returned.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    outer->addLayout(actions);

    // activated comes only from a choice by the user, not from the setCurrentIndex() calls in
    // refresh(). It also comes when the current entry is picked again, which the handlers filter
    // out.
    connect(m_language, &QComboBox::activated, this, &SettingsDialog::languagePicked);
    connect(m_theme, &QComboBox::activated, this, &SettingsDialog::themePicked);
    // Must stay after the last widget is created, since it dereferences the labels, boxes and
    // buttons without checks.
    retranslate();
}

// Covers a dialog deleted without passing through done(); after a normal close m_closedOnce turns
// this into a no-op.
SettingsDialog::~SettingsDialog()
{
    handleClose();
}

void SettingsDialog::retranslate()
{
    setWindowTitle(text("Settings"));
    m_title->setText(text("Settings"));
    m_languageLabel->setText(text("Display Language"));
    m_themeLabel->setText(text("Theme"));
    m_theme->setItemText(0, text("System"));
    m_theme->setItemText(1, text("Light"));
    m_theme->setItemText(2, text("Dark"));
    m_updatesTitle->setText(text("Check for updates"));
    m_updatesSubtitle->setText(text("Tell me when a new version is available."));
    m_updates->setAccessibleName(text("Check for updates"));
    m_feedback->setText(text("Send feedback"));
    m_storage->setText(text("Model storage"));
    m_about->setText(text("About") + QStringLiteral("  ›"));
    m_cancel->setText(text("Cancel"));
    m_save->setText(text("Save"));
    refresh();
}

// Language and theme are read back from the workspace, not from m_edited, because they are already
// in effect. An unknown language leaves the selection alone, an unknown theme falls back to entry
// 0, "system". Cancel stays usable while a shortcut is recorded, Save does not.
void SettingsDialog::refresh()
{
    m_filling = true;
    const QString code = shownUiLanguage(m_workspace);
    const int languageIndex = m_language->findData(code);
    if (languageIndex >= 0)
        m_language->setCurrentIndex(languageIndex);
    const int themeIndex = m_theme->findData(m_workspace.themeMode());
    m_theme->setCurrentIndex(themeIndex >= 0 ? themeIndex : 0);
    m_filling = false;
    m_error->setText(m_saveError.value_or(QString()));
    m_error->setVisible(m_saveError.has_value());
    m_cancel->setEnabled(!m_saving);
    m_save->setEnabled(!m_saving && !m_shortcutBusy);
}

void SettingsDialog::changeEvent(QEvent *event)
{
    // m_title is null until the constructor has built it, and an event arriving before then must
    // not reach retranslate().
    if (event->type() == QEvent::LanguageChange && m_title)
        retranslate();
    QDialog::changeEvent(event);
}

void SettingsDialog::languagePicked(int index)
{
    if (m_filling || index < 0)
        return;
    // Compared in normalized form, so picking the language already shown writes and installs
    // nothing.
    const QString code = l10n::normalizeUiLanguage(m_language->itemData(index).toString());
    const QString current = shownUiLanguage(m_workspace);
    if (code == current)
        return;
    // The workspace writes the preferences; a failed write shows on its status line.
    m_workspace.setUiLanguage(code);
    l10n::installUiLanguage(code);
    if (m_hooks.localize)
        m_hooks.localize(code);
}

void SettingsDialog::themePicked(int index)
{
    if (m_filling || index < 0)
        return;
    const QString mode = m_theme->itemData(index).toString();
    if (mode == m_workspace.themeMode())
        return;
    // The workspace is updated before the host applies the mode, so a refresh() caused by the hook
    // already finds the new value.
    m_workspace.setThemeMode(mode);
    if (m_hooks.applyTheme)
        m_hooks.applyTheme(mode);
}

void SettingsDialog::reject()
{
    if (m_saving)
        return;
    QDialog::reject();
}

// The event is ignored during a save, so the window stays open until the result can be shown.
void SettingsDialog::closeEvent(QCloseEvent *event)
{
    if (m_saving) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// accept() and reject() both end here, which makes it the common place for the close handling.
void SettingsDialog::done(int result)
{
    QDialog::done(result);
    handleClose();
}

// Runs on the UI thread and suspends at each co_await, so the dialog may be deleted in between.
// After the first suspension it works on locals, and touches members only once `self` is known to
// be alive.
QCoro::Task<void> SettingsDialog::save()
{
    if (m_saving || m_shortcutBusy)
        co_return;
    QPointer<SettingsDialog> self(this);
    core::AppConfig edited;
    try {
        // Checks the edited values before anything is stopped or written; if the format rejects
        // them, the error is shown and the servers keep running.
        edited = roundTrip(m_edited);
    } catch (...) {
        m_saveError = core::errorText(std::current_exception());
        refresh();
        Q_EMIT saveEnded();
        co_return;
    }
    // Set before the first co_await, so a second click returns early and the dialog cannot be
    // dismissed meanwhile.
    m_saving = true;
    m_saveError.reset();
    refresh();

    // Held outside the dialog: a save that outlives it still finishes the same way.
    SettingsHooks hooks = m_hooks;
    // Kept as pointers in the coroutine frame. The workspace and the supervisor therefore have to
    // outlive the save, even where the dialog does not.
    pipeline::WorkspaceController *workspace = &m_workspace;
    engines::ServerSupervisor *supervisor = &m_supervisor;
    const bool updatesEnabled = m_updatesEnabled;
    // Carried out of the catch block as a value, because the dialog's existence must be checked
    // before the error is stored in it.
    std::optional<QString> failure;
    try {
        core::AppConfig live = hooks.liveConfig();
        const bool uploadsTurnedOff = edited.sendFeedback != live.sendFeedback && !edited.sendFeedback;
        const bool uploadsTurnedOn = edited.sendFeedback != live.sendFeedback && edited.sendFeedback;
        // With live true and edited false, uploading stops here, ahead of the first wait and of
        // the file write. The opposite change waits until the file is written.
        if (uploadsTurnedOff) {
            live.sendFeedback = false;
            hooks.setLiveConfig(live);
            if (hooks.uploadsOff)
                hooks.uploadsOff();
        }
        workspace->finish(QStringLiteral("settings"));
        co_await supervisor->stopAll();
        co_await hooks.saveConfig(edited);
        // Asked of the workspace at this moment, so an unchanged switch causes no write.
        if (updatesEnabled != workspace->preferences().updatesEnabled())
            co_await workspace->setUpdatesEnabled(updatesEnabled);

        // The live copy in two halves: uploading resumes between them, before the shortcut and
        // the start choices change.
        live = hooks.liveConfig();
        live.llamaServer = edited.llamaServer;
        live.autoRunMs = edited.autoRunMs;
        live.gpuLayers = edited.gpuLayers;
        live.lanes = edited.lanes;
        live.record = edited.record;
        live.sendFeedback = edited.sendFeedback;
        hooks.setLiveConfig(live);
        if (uploadsTurnedOn && hooks.uploadsOn)
            co_await hooks.uploadsOn();
        // Read again because uploadsOn() may have suspended; a change made to other fields
        // meanwhile is kept instead of being overwritten by an older copy.
        live = hooks.liveConfig();
        live.blind = edited.blind;
        live.autoStartServers = edited.autoStartServers;
        live.hotkey = edited.hotkey;
        hooks.setLiveConfig(live);

        // Old results and statuses are cleared before the start, and the start comes after the
        // live configuration holds the new values.
        workspace->clearResults();
        supervisor->clearStatuses();
        supervisor->startAll();
    } catch (...) {
        failure = core::errorText(std::current_exception());
    }
    // With the dialog gone the work is complete, and neither a member nor a signal of it may be
    // used.
    if (!self)
        co_return;
    m_saving = false;
    if (failure) {
        // The dialog stays open with m_edited intact, so the user can correct the values and save
        // again.
        m_saveError = failure;
        refresh();
        Q_EMIT saveEnded();
        co_return;
    }
    refresh();
    Q_EMIT saveEnded();
    // Leads through done() to handleClose(), which by now reads the newly saved shortcut from the
    // live configuration.
    accept();
}

void SettingsDialog::handleClose()
{
    if (m_closedOnce)
        return;
    // Set before the signal goes out, so a listener that closes or deletes the dialog cannot start
    // a second registration.
    m_closedOnce = true;
    const QVariantMap spec = desktop::hotkeySpecFromJson(m_hooks.liveConfig().hotkey);
    // Started but not awaited: closeHandled goes out as soon as the coroutine first suspends or
    // ends.
    registerLiveShortcut(m_hooks, spec);
    Q_EMIT closeHandled();
}

// Static and with parameters by value, because the dialog may be destroyed while the host is still
// answering. Everything needed lives in the coroutine frame.
QCoro::Task<void> SettingsDialog::registerLiveShortcut(SettingsHooks hooks, QVariantMap spec)
{
    if (!hooks.changeShortcut)
        co_return;
    try {
        const bool registered = co_await hooks.changeShortcut(spec, std::nullopt);
        // A refusal and an exception both end as text on the status line; nothing is thrown to
        // handleClose(), which does not wait for the result.
        if (!registered && hooks.showStatus)
            hooks.showStatus(
                text("Global shortcut is unavailable; choose another shortcut in Settings."));
    } catch (...) {
        if (hooks.showStatus)
            hooks.showStatus(text("Could not save") + QStringLiteral(": ")
                             + core::errorText(std::current_exception()));
    }
}

} // namespace velkarion::ui
