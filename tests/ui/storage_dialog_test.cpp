#include "test_support.h"

#include "core/app_config.h"
#include "provisioning/model_storage.h"
#include "ui/storage_dialog.h"
#include "ui/system_color_scheme.h"
#include "ui/theme_controller.h"
#include "l10n/catalog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using velkarion::provisioning::ModelCatalogEntry;
using velkarion::provisioning::ModelStorage;
using velkarion::ui::StorageDialog;

namespace velkarion::test {
namespace {

ModelCatalogEntry entry(const char *name, char digit)
{
    return {QString::fromLatin1(name), QStringLiteral("https://127.0.0.1/") + QLatin1String(name),
            QString(64, QLatin1Char(digit)), 1000};
}

// A file of `bytes` length that takes no room on disk.
void sparseFile(const QString &path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(bytes));
}

class StorageDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.filePath(QStringLiteral("models"));
        catalog = {{QStringLiteral("release-model"), entry("a.gguf", 'a')},
                   {QStringLiteral("shared-model"), entry("b.gguf", 'b')}};
        ModelStorage storage = makeStorage();
        sparseFile(storage.entryFile(catalog[0].entry), 1'500'000'000);
        writeFile(storage.markerFile(catalog[0].entry, QStringLiteral("release")), "1");
        sparseFile(storage.entryFile(catalog[1].entry), 200'000'000);
        sparseFile(storage.entryFile(catalog[1].entry) + QStringLiteral(".partial"), 50'000'000);
        writeFile(storage.markerFile(catalog[1].entry, QStringLiteral("dev")), "1");
        external = dir.filePath(QStringLiteral("elsewhere/b.gguf"));
        sparseFile(external, 300'000'000);
        config.lanes = {{QStringLiteral("release-model"),
                         core::EngineSpec::llamaServer(storage.entryFile(catalog[0].entry), 58940),
                         std::nullopt},
                        {QStringLiteral("shared-model"), core::EngineSpec::llamaServer(external, 58941),
                         std::nullopt}};
    }

    ModelStorage makeStorage() const
    {
        return ModelStorage(root, catalog, {QStringLiteral("release-model")}, QStringLiteral("release"));
    }

    std::unique_ptr<StorageDialog> open()
    {
        ui::StorageDialogHooks hooks;
        hooks.abandonRequest = [this] { calls << QStringLiteral("abandon"); };
        hooks.stopServers = [this]() -> QCoro::Task<void> {
            calls << QStringLiteral("stop");
            co_return;
        };
        hooks.drainWrites = [this]() -> QCoro::Task<void> {
            calls << QStringLiteral("drain");
            co_return;
        };
        hooks.quit = [this] { calls << QStringLiteral("quit"); };
        auto dialog = std::make_unique<StorageDialog>(config, std::move(hooks),
                                                      std::make_unique<ModelStorage>(makeStorage()));
        dialog->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->isLoaded(); }, 10000));
        return dialog;
    }

    static QString text(const QWidget &dialog, const char *name)
    {
        return dialog.findChild<QLabel *>(QLatin1String(name))->text();
    }

    // Answers the confirmation with the button whose text is `answer`.
    static void answer(StorageDialog &dialog, const QString &choice)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.confirmation() != nullptr; }));
        auto *box = qobject_cast<QMessageBox *>(dialog.confirmation());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Remove models and quit?"));
        EXPECT_EQ(box->text(), QStringLiteral("Your settings and writing history will be kept."));
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == choice) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << choice.toStdString();
    }

    QTemporaryDir dir;
    QString root;
    QString external;
    provisioning::ModelCatalog catalog;
    core::AppConfig config;
    QStringList calls;
};

TEST_F(StorageDialogTest, SummaryCountsDevModelsButDoesNotOfferToRemoveThem)
{
    const auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Model storage"));
    EXPECT_EQ(text(*dialog, "storageSummary"),
              QStringLiteral("Downloaded models: 1.75 GB\n\nCan remove: 1.50 GB\n\n"
                             "Removing models closes the app. The next launch downloads any "
                             "required models again.\n\nModels also used by Velkarion Dev or "
                             "Release are kept. Files linked from other folders are not deleted."));
    EXPECT_EQ(dialog->removeButton()->text(), QStringLiteral("Remove downloaded models (1.50 GB)"));
    EXPECT_TRUE(dialog->removeButton()->isEnabled());
    EXPECT_EQ(text(*dialog, "storageLinked"), QStringLiteral("Linked external models (kept): 0.30 GB"));
}

TEST_F(StorageDialogTest, RemoveAndQuitStopsEverythingInOrderAndKeepsWhatOthersUse)
{
    const auto dialog = open();
    QTest::mouseClick(dialog->removeButton(), Qt::LeftButton);
    answer(*dialog, QStringLiteral("Cancel"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->confirmation() == nullptr; }));
    EXPECT_TRUE(calls.isEmpty());

    QTest::mouseClick(dialog->removeButton(), Qt::LeftButton);
    answer(*dialog, QStringLiteral("Remove and quit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.contains(QStringLiteral("quit")); }, 10000));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("abandon"), QStringLiteral("stop"),
                                  QStringLiteral("drain"), QStringLiteral("quit")}));
    const ModelStorage storage = makeStorage();
    EXPECT_FALSE(QFileInfo::exists(storage.entryFile(catalog[0].entry)));
    EXPECT_FALSE(QFileInfo::exists(storage.markerFile(catalog[0].entry, QStringLiteral("release"))));
    EXPECT_TRUE(QFileInfo::exists(storage.entryFile(catalog[1].entry)));
    EXPECT_TRUE(QFileInfo::exists(storage.entryFile(catalog[1].entry) + QStringLiteral(".partial")));
    EXPECT_TRUE(QFileInfo::exists(external));
}

TEST_F(StorageDialogTest, AFailedRemovalKeepsTheProgramRunningAndSaysWhy)
{
    const auto dialog = open();
    // Appears after the dialog measured the storage.
    const ModelStorage storage = makeStorage();
    QFile::remove(storage.markerFile(catalog[0].entry, QStringLiteral("release")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")),
                            storage.markerFile(catalog[0].entry, QStringLiteral("release"))));
    QTest::mouseClick(dialog->removeButton(), Qt::LeftButton);
    answer(*dialog, QStringLiteral("Remove and quit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text(*dialog, "storageFailure").isEmpty(); }, 10000));
    EXPECT_EQ(text(*dialog, "storageFailure"), QStringLiteral("Model storage contains a symbolic link."));
    EXPECT_FALSE(calls.contains(QStringLiteral("quit")));
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_TRUE(dialog->removeButton()->isEnabled());
    EXPECT_TRUE(QFileInfo::exists(storage.entryFile(catalog[0].entry)));
}

TEST_F(StorageDialogTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("VELKARION_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "VELKARION_SCREENSHOT_DIR is not set";
    QDir().mkpath(folder);
    ui::ThemeController controller(
        new ui::SystemColorScheme(QStringLiteral("no-such-connection"), nullptr));
    for (const char *language : {"en", "ko"}) {
        for (const bool dark : {false, true}) {
            l10n::installUiLanguage(QLatin1String(language));
            controller.setMode(dark ? ui::ThemeMode::Dark : ui::ThemeMode::Light);
            if (controller.runningTransitions() > 0) {
                QSignalSpy finished(&controller, &ui::ThemeController::transitionFinished);
                finished.wait(2000);
            }
            const auto dialog = open();
            const QString name = QStringLiteral("/storage-%1-%2.png")
                                     .arg(QLatin1String(language), dark ? QStringLiteral("dark") : QStringLiteral("light"));
            ASSERT_TRUE(dialog->grab().save(folder + name));
        }
    }
    l10n::installUiLanguage(QStringLiteral("en"));
}

} // namespace
} // namespace velkarion::test
