#include "core/app_config.h"
#include "core/data_folder.h"
#include "core/json.h"
#include "desktop/desktop_bridge.h"
#include "desktop/shortcut.h"
#include "engines/engine_timings.h"
#include "engines/server_supervisor.h"
#include "l10n/catalog.h"
#include "pipeline/workspace_controller.h"
#include "ui/settings_dialog.h"
#include "ui/shortcut_recorder.h"
#include "ui/system_color_scheme.h"
#include "ui/theme_controller.h"

#include "fake_server.h"
#include "recording_desktop_host.h"
#include "test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace velkarion;
using namespace velkarion::test;
using namespace std::chrono_literals;
using Host = RecordingDesktopHost;
using velkarion::ui::SettingsDialog;

namespace {

QString tr(const char *source) { return QCoreApplication::translate("Velkarion", source); }

// The dialog over a real workspace and supervisor (one fake llama-server lane), a live
// configuration held here as the application holds it, config.json written for real, and the
// recording desktop host behind the shortcut changes.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        l10n::installUiLanguage(QStringLiteral("en"));
        saved = engines::engineTimings();
        engines::engineTimings().healthPoll = 50ms;
        engines::engineTimings().health = 500ms;
        engines::engineTimings().probe = 500ms;
        writeFile(temp.filePath(QStringLiteral("model.gguf")), "GGUF");
        writeFile(temp.filePath(QStringLiteral("script.json")), "{}");
        live.machineId = QStringLiteral("test-machine");
        live.llamaServer = FakeServer::program();
        live.lanes = { { QStringLiteral("gemma"),
                         core::EngineSpec::llamaServer(temp.filePath(QStringLiteral("model.gguf")),
                                                       engines::freePort()),
                         std::nullopt } };
        live.hotkey = desktop::hotkeySpecToJson(desktop::defaultHotkeySpec());
        folder.emplace(core::DataFolder::openAt(temp.filePath(QStringLiteral("home"))));
        QDir().mkpath(temp.filePath(QStringLiteral("home")));
        // The preferences as the last run left them.
        writeFile(folder->preferencesPath(), R"({"updates.enabled": true, "theme": "system"})");
        preferencesBefore = readFile(folder->preferencesPath());
        workspace = std::make_unique<pipeline::WorkspaceController>(
            live, *folder, core::AppPreferences(core::Json::parse(preferencesBefore.toStdString())),
            [](const core::Lane &) -> engines::LaneEngine { return {}; }, sink);
        supervisor = std::make_unique<engines::ServerSupervisor>(live, temp.filePath(QStringLiteral("logs")));
        hostRegisters(true);
    }
    void TearDown() override
    {
        dialog.reset();
        runTask(supervisor->stopAll());
        engines::engineTimings() = saved;
        l10n::installUiLanguage(QStringLiteral("en"));
    }

    void hostRegisters(bool registered)
    {
        host.replies[QStringLiteral("initialize")] =
            core::ChannelReply::success(QVariantMap { { QStringLiteral("hotkey_registered"), registered } });
    }

    void open()
    {
        ui::SettingsHooks hooks;
        hooks.liveConfig = [this] { return live; };
        hooks.setLiveConfig = [this](core::AppConfig config) {
            workspace->setConfig(config);
            live = std::move(config);
        };
        hooks.saveConfig = [this](core::AppConfig edited) {
            return core::saveConfig(*folder, std::move(edited));
        };
        hooks.changeShortcut = [this](QVariantMap spec, std::optional<QVariantMap> previous) {
            return changer.change(std::move(spec), std::move(previous));
        };
        hooks.showStatus = [this](const QString &text) { statusLine = text; };
        dialog = std::make_unique<SettingsDialog>(*workspace, *supervisor, std::move(hooks));
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    void save()
    {
        QSignalSpy ended(dialog.get(), &SettingsDialog::saveEnded);
        dialog->saveButton()->click();
        ASSERT_TRUE(ended.count() > 0 || ended.wait(20000));
    }

    QString status() const { return supervisor->statusOf(QStringLiteral("gemma")).value_or(QString()); }
    bool awaitReady()
    {
        return QTest::qWaitFor([this] { return status() == QStringLiteral("ready"); }, 20000);
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(dialog->recorder()->button(), key, modifiers);
    }
    void startRecording()
    {
        dialog->recorder()->button()->click();
        ASSERT_TRUE(dialog->recorder()->isRecording());
    }

    // The shortcuts the host was asked to register, in order.
    QList<QVariant> registrations() const
    {
        QList<QVariant> specs;
        for (const Host::Call &call : host.calls)
            if (call.method == QStringLiteral("initialize"))
                specs << call.argument.toMap().value(QStringLiteral("hotkey"));
        return specs;
    }

    engines::EngineTimings saved;
    QTemporaryDir temp;
    ScopedEnv script { "FAKE_LLAMA_SCRIPT", temp.filePath(QStringLiteral("script.json")).toUtf8() };
    core::AppConfig live;
    std::optional<core::DataFolder> folder;
    QByteArray preferencesBefore;
    pipeline::NullEventSink sink;
    std::unique_ptr<pipeline::WorkspaceController> workspace;
    std::unique_ptr<engines::ServerSupervisor> supervisor;
    Host host;
    desktop::DesktopBridge bridge { host };
    desktop::ShortcutChanger changer { bridge, [this] { return live.excludedApps; } };
    QString statusLine;
    std::unique_ptr<SettingsDialog> dialog;
};

const QVariantMap kCtrlAltF5 = { { QStringLiteral("keyCode"), 96 },   { QStringLiteral("virtualKey"), 116 },
                                 { QStringLiteral("control"), true }, { QStringLiteral("option"), true },
                                 { QStringLiteral("command"), false }, { QStringLiteral("shift"), false } };

} // namespace

TEST_F(SettingsTest, SaveWithoutChangesRewritesTheConfigAndRestartsTheServers)
{
    runTask(supervisor->startAll());
    ASSERT_TRUE(awaitReady());
    const qint64 before = supervisor->processIds().value(QStringLiteral("gemma"));
    open();
    save();
    EXPECT_FALSE(dialog->saveError().has_value());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const core::Json written = core::Json::parse(readFile(folder->configPath()).toStdString());
    EXPECT_EQ(written, core::encodeConfig(live));
    EXPECT_EQ(readFile(folder->preferencesPath()), preferencesBefore);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const qint64 now = supervisor->processIds().value(QStringLiteral("gemma"));
            return status() == QStringLiteral("ready") && now && now != before;
        },
        20000));
}

TEST_F(SettingsTest, CancelWritesNothingButAPickedLanguageStays)
{
    open();
    dialog->updateSwitch()->click();
    EXPECT_FALSE(dialog->updateSwitch()->isChecked());
    const int korean = dialog->languageBox()->findData(QStringLiteral("ko"));
    ASSERT_GE(korean, 0);
    dialog->languageBox()->setCurrentIndex(korean);
    Q_EMIT dialog->languageBox()->activated(korean);
    EXPECT_EQ(l10n::installedUiLanguage(), QStringLiteral("ko"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->saveButton()->text() == QStringLiteral("저장"); }, 5000));
    dialog->cancelButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    // The language is saved at once; the update switch and config.json are not touched.
    const auto preferences = [&] { return core::Json::parse(readFile(folder->preferencesPath()).toStdString()); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return preferences().value("uiLanguage", "") == "ko"; }, 5000));
    EXPECT_EQ(preferences().value("updates.enabled", false), true);
    EXPECT_FALSE(QFile::exists(folder->configPath()));
}

TEST_F(SettingsTest, UpdateSwitchIsWrittenBySave)
{
    open();
    dialog->updateSwitch()->click();
    save();
    EXPECT_FALSE(dialog->saveError().has_value());
    const core::Json preferences = core::Json::parse(readFile(folder->preferencesPath()).toStdString());
    EXPECT_EQ(preferences.value("updates.enabled", true), false);
}

TEST_F(SettingsTest, LanguageListStartsWithEnglishThenTheSystemLanguage)
{
    QStringList names;
    for (const l10n::UiLanguage &language : SettingsDialog::languageOrder(QStringLiteral("fr_CA")))
        names << language.name;
    ASSERT_EQ(names.size(), 9);
    EXPECT_EQ(names.mid(0, 2), (QStringList { QStringLiteral("English"), QStringLiteral("Français") }));
    QStringList rest = names.mid(2);
    QStringList sorted = rest;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(rest, sorted);
    EXPECT_EQ(rest.first(), QStringLiteral("Deutsch"));
    // An English system adds nothing before the sorted rest.
    EXPECT_EQ(SettingsDialog::languageOrder(QStringLiteral("en_US")).size(), 9u);
    EXPECT_EQ(SettingsDialog::languageOrder(QStringLiteral("en_US"))[1].name, QStringLiteral("Deutsch"));
}

TEST_F(SettingsTest, ARecordedShortcutIsRegisteredAndCancelRegistersTheLiveOneAgain)
{
    open();
    startRecording();
    EXPECT_EQ(dialog->recorder()->button()->text(), tr("Press the shortcut…"));
    QSignalSpy ended(dialog->recorder(), &ui::ShortcutRecorder::changeEnded);
    press(Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(ended.count() > 0 || ended.wait(5000));
    EXPECT_EQ(dialog->recorder()->button()->text(), QStringLiteral("Ctrl+Alt+F5"));
    EXPECT_EQ(dialog->recorder()->message()->text(), tr("Shortcut set"));
    EXPECT_EQ(desktop::hotkeySpecFromJson(dialog->editedConfig().hotkey), kCtrlAltF5);
    EXPECT_EQ(registrations(), (QList<QVariant> { kCtrlAltF5 }));

    dialog->cancelButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return registrations().size() == 2; }, 5000));
    EXPECT_EQ(registrations().last(), QVariant(desktop::defaultHotkeySpec()));
    EXPECT_TRUE(statusLine.isEmpty());
    EXPECT_FALSE(QFile::exists(folder->configPath()));
}

// A config.json without `hotkey` leaves the host on Alt+Shift+Space: the row names that, offers
// the default, and Save writes the default once it is registered.
TEST_F(SettingsTest, AConfigurationWithoutAShortcutShowsTheActiveOneAndOffersTheDefault)
{
    core::Json file = core::encodeConfig(live);
    file.erase("hotkey");
    live = core::parseConfig(file);
    ASSERT_EQ(live.hotkey, core::Json::object());
    open();
    ui::ShortcutRecorder *recorder = dialog->recorder();
    EXPECT_EQ(recorder->button()->text(), QStringLiteral("Alt+Shift+Space"));
    EXPECT_TRUE(recorder->resetButton()->isVisible());

    QSignalSpy ended(recorder, &ui::ShortcutRecorder::changeEnded);
    recorder->resetButton()->click();
    ASSERT_TRUE(ended.count() > 0 || ended.wait(5000));
    EXPECT_EQ(registrations(), (QList<QVariant> { desktop::defaultHotkeySpec() }));
    EXPECT_EQ(recorder->button()->text(), QStringLiteral("Alt+Shift+W"));
    EXPECT_FALSE(recorder->resetButton()->isVisible());
    save();
    const core::Json written = core::Json::parse(readFile(folder->configPath()).toStdString());
    EXPECT_EQ(desktop::hotkeySpecFromJson(written.at("hotkey")), desktop::defaultHotkeySpec());
}

TEST_F(SettingsTest, TheLiveShortcutTakenMeanwhileShowsOnTheStatusLine)
{
    const struct
    {
        const char *name;
        core::ChannelReply reply;
        QString status;
    } cases[] = {
        { "refused", core::ChannelReply::success(QVariantMap { { QStringLiteral("hotkey_registered"), false } }),
          tr("Global shortcut is unavailable; choose another shortcut in Settings.") },
        { "failed", core::ChannelReply::error(QStringLiteral("host"), QStringLiteral("no display")),
          tr("Could not save") + QStringLiteral(": no display") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        statusLine.clear();
        host.replies[QStringLiteral("initialize")] = c.reply;
        open();
        dialog->cancelButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !statusLine.isEmpty(); }, 5000));
        EXPECT_EQ(statusLine, c.status);
    }
}

TEST_F(SettingsTest, AFailingConfigWriteShowsTheErrorKeepsTheDialogAndTheServersStopped)
{
    runTask(supervisor->startAll());
    ASSERT_TRUE(awaitReady());
    // A folder where config.json belongs cannot be replaced by a file.
    QDir().mkpath(folder->configPath());
    open();
    save();
    ASSERT_TRUE(dialog->saveError().has_value());
    EXPECT_FALSE(dialog->saveError()->isEmpty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->errorLabel()->isVisible());
    EXPECT_EQ(dialog->errorLabel()->text(), *dialog->saveError());
    EXPECT_FALSE(dialog->isSaving());
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    EXPECT_TRUE(dialog->cancelButton()->isEnabled());
    EXPECT_EQ(status(), QStringLiteral("stopped"));
    EXPECT_TRUE(supervisor->processIds().isEmpty());
}

TEST_F(SettingsTest, SaveWaitsForTheShortcutChangeAndDismissalWaitsForSave)
{
    // A running server makes the stop, and so the save, take a while.
    runTask(supervisor->startAll());
    ASSERT_TRUE(awaitReady());
    open();
    host.held = { QStringLiteral("initialize") };
    startRecording();
    press(Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(dialog->shortcutBusy());
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    EXPECT_FALSE(dialog->recorder()->button()->isEnabled());
    dialog->saveButton()->click();
    EXPECT_FALSE(dialog->isSaving());
    host.answer(core::ChannelReply::success(QVariantMap { { QStringLiteral("hotkey_registered"), true } }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->shortcutBusy(); }, 5000));
    EXPECT_TRUE(dialog->saveButton()->isEnabled());

    // While the servers stop, neither Escape nor Cancel closes the dialog.
    host.held.clear();
    QSignalSpy ended(dialog.get(), &SettingsDialog::saveEnded);
    dialog->saveButton()->click();
    ASSERT_TRUE(dialog->isSaving());
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(ended.count() > 0 || ended.wait(20000));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(desktop::hotkeySpecFromJson(live.hotkey), kCtrlAltF5);
}

TEST_F(SettingsTest, RecorderKeys)
{
    open();
    ui::ShortcutRecorder *recorder = dialog->recorder();
    // At the default shortcut there is nothing to reset to.
    EXPECT_FALSE(recorder->resetButton()->isVisible());

    startRecording();
    press(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_TRUE(recorder->message()->text().isEmpty());
    press(Qt::Key_W);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(recorder->message()->text(), tr("Add a modifier such as Alt or Ctrl"));
    EXPECT_TRUE(recorder->messageIsError());
    press(Qt::Key_Escape);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(recorder->message()->text().isEmpty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(registrations().isEmpty());

    // A combination another program holds leaves the edited configuration as it was.
    hostRegisters(false);
    startRecording();
    QSignalSpy ended(recorder, &ui::ShortcutRecorder::changeEnded);
    press(Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(ended.count() > 0 || ended.wait(5000));
    EXPECT_EQ(recorder->message()->text(), tr("Another program is using that shortcut"));
    EXPECT_TRUE(recorder->messageIsError());
    EXPECT_EQ(desktop::hotkeySpecFromJson(dialog->editedConfig().hotkey), desktop::defaultHotkeySpec());
    EXPECT_EQ(recorder->button()->text(), QStringLiteral("Alt+Shift+W"));

    // An accepted one shows "Reset to default", which brings the default back.
    hostRegisters(true);
    startRecording();
    press(Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(ended.count() > 1 || ended.wait(5000));
    EXPECT_TRUE(recorder->resetButton()->isVisible());
    recorder->resetButton()->click();
    ASSERT_TRUE(ended.count() > 2 || ended.wait(5000));
    EXPECT_FALSE(recorder->resetButton()->isVisible());
    EXPECT_EQ(desktop::hotkeySpecFromJson(dialog->editedConfig().hotkey), desktop::defaultHotkeySpec());

    // Shift+1 arrives as '!'; the key's own code beside it makes it Shift+1.
    startRecording();
    QKeyEvent shiftOne(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, 0, 0x31, 0, QStringLiteral("!"));
    QCoreApplication::sendEvent(recorder->button(), &shiftOne);
    ASSERT_TRUE(ended.count() > 3 || ended.wait(5000));
    EXPECT_EQ(recorder->button()->text(), QStringLiteral("Shift+1"));
    EXPECT_EQ(registrations().last().toMap().value(QStringLiteral("virtualKey")), QVariant(49));
}

// Pictures for a person to look at: the dialog in both themes and two languages, with a message
// of the recorder and a save error showing.
TEST_F(SettingsTest, Screenshots)
{
    const QString shots = qEnvironmentVariable("VELKARION_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "VELKARION_SCREENSHOT_DIR is not set";
    QDir().mkpath(shots);
    ui::ThemeController controller(new ui::SystemColorScheme(QStringLiteral("no-such-connection"), nullptr));
    for (const char *language : { "en", "ko" }) {
        for (const bool dark : { false, true }) {
            l10n::installUiLanguage(QLatin1String(language));
            controller.setMode(dark ? ui::ThemeMode::Dark : ui::ThemeMode::Light);
            open();
            hostRegisters(false);
            startRecording();
            QSignalSpy ended(dialog->recorder(), &ui::ShortcutRecorder::changeEnded);
            press(Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier);
            ASSERT_TRUE(ended.count() > 0 || ended.wait(5000));
            hostRegisters(true);
            if (controller.runningTransitions() > 0) {
                QSignalSpy finished(&controller, &ui::ThemeController::transitionFinished);
                finished.wait(2000);
            }
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QString name = QStringLiteral("%1/settings-%2-%3.png")
                                     .arg(shots, QLatin1String(language),
                                          dark ? QStringLiteral("dark") : QStringLiteral("light"));
            ASSERT_TRUE(dialog->grab().save(name));
            dialog.reset();
        }
    }
}
