#include "archive_maker.h"
#include "provisioning_fixture.h"
#include "write_faults.h"

#include "core/app_config.h"
#include "core/app_log.h"
#include "l10n/catalog.h"
#include "provisioning/model_downloader.h"
#include "provisioning/model_storage.h"
#include "provisioning/runtime_installer.h"
#include "provisioning/speed_meter.h"
#include "ui/phrase_table.h"
#include "ui/setup_page.h"
#include "ui/setup_texts.h"
#include "ui/system_color_scheme.h"
#include "ui/theme_controller.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using velkarion::provisioning::ModelCatalogEntry;
using velkarion::provisioning::ModelStorage;
using velkarion::provisioning::RuntimeInstaller;
using velkarion::provisioning::SpeedMeter;
using velkarion::ui::SetupPage;

namespace velkarion::test {
namespace {

constexpr std::int64_t kSecond = 1'000'000;
const QString kTag = QString::fromLatin1(core::kDefaultLaneTag);
const QString kTop = QStringLiteral("llama-b10621/");

TEST(SetupTextsTest, EstimateNamesWhatIsMissingAndItsSize)
{
    struct Case
    {
        qint64 model;
        qint64 runtime;
        QString text;
    };
    const QList<Case> cases = {
        {0, provisioning::linuxRuntimeArchiveEntry().size,
         QStringLiteral("Please download the files needed to run the app.\nAbout 32.9 MB.")},
        {0, provisioning::windowsRuntimeArchiveEntry().size,
         QStringLiteral("Please download the files needed to run the app.\nAbout 34.4 MB.")},
        {5154941280, 32914916,
         QStringLiteral("Download the missing AI files to translate and edit offline.\nAbout 5.2 "
                        "GB—you can pause and resume anytime.")},
        {999'999'999, 0,
         QStringLiteral("Download the missing AI files to translate and edit offline.\nAbout "
                        "1000.0 MB—you can pause and resume anytime.")},
        {0, 0, QStringLiteral("Please check that the required files are installed.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::setup::estimateText(c.model, c.runtime), c.text);
}

TEST(SetupTextsTest, PhaseLineFollowsTheStatusWord)
{
    const QStringList models = {QStringLiteral("gemma-4-E4B_q4_0-it.gguf")};
    const QList<std::pair<QString, QString>> cases = {
        {QString(), QStringLiteral("Finishing setup…")},
        {QStringLiteral("Verifying gemma-4-E4B_q4_0-it.gguf"), QStringLiteral("Checking files…")},
        {QStringLiteral("Downloading gemma-4-E4B_q4_0-it.gguf"), QStringLiteral("Downloading AI model…")},
        {QStringLiteral("Downloading llama-b10621-bin-ubuntu-vulkan-x64.tar.gz"),
         QStringLiteral("Downloading required files…")},
        {QStringLiteral("Retrying gemma-4-E4B_q4_0-it.gguf"),
         QStringLiteral("Connection interrupted. Retrying…")},
        {QStringLiteral("Installing llama-server"), QStringLiteral("Finishing setup…")},
    };
    for (const auto &[status, line] : cases)
        EXPECT_EQ(ui::setup::phaseLine(status, models), line) << status.toStdString();
    EXPECT_EQ(ui::setup::progressLine(1'200'000'000, 5'154'941'280),
              QStringLiteral("1.20 / 5.15 GB · 23.3%"));
}

TEST(SetupTextsTest, SpeedLineTable)
{
    const QString downloading = QStringLiteral("Downloading m.gguf");
    // Ten seconds at 2.5 MB/s, ending with `left` bytes still to come.
    const auto meterWithLeft = [&](std::int64_t left) {
        SpeedMeter meter;
        const std::int64_t total = 25'000'000 + left;
        for (int second = 0; second <= 10; ++second)
            meter.update(downloading, std::int64_t(second) * 2'500'000, total, second * kSecond);
        return meter;
    };
    struct Case
    {
        const char *what;
        SpeedMeter meter;
        std::int64_t now;
        QString line;
    };
    SpeedMeter fresh;
    fresh.update(downloading, 1000, 5000, 0);
    SpeedMeter complete;
    complete.update(downloading, 5000, 5000, 0);
    SpeedMeter slow;
    for (int second = 0; second <= 4; ++second)
        slow.update(downloading, second * 640'000, 100'000'000, second * kSecond);
    const QList<Case> cases = {
        {"minutes", meterWithLeft(150'000'000), 10 * kSecond, QStringLiteral("2.5 MB/s · about 1 min left")},
        {"under a minute", meterWithLeft(147'500'000), 10 * kSecond,
         QStringLiteral("2.5 MB/s · less than a minute left")},
        {"hours", meterWithLeft(9'000'000'000), 10 * kSecond, QStringLiteral("2.5 MB/s · about 1.0 hr left")},
        {"just started", fresh, 0, QStringLiteral("Estimating time remaining…")},
        {"complete", complete, 0, QStringLiteral("Download complete")},
        {"five seconds without bytes", meterWithLeft(1000), 15 * kSecond, QStringLiteral("Waiting for download…")},
        {"below a megabyte per second", slow, 4 * kSecond, QStringLiteral("640 KB/s · about 3 min left")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::setup::speedLine(c.meter, c.now), c.line) << c.what;
}

TEST(PhraseTableTest, FortyExpressionsWithEveryMeaningAndTheLocaleRule)
{
    const auto &phrases = ui::phraseTable();
    ASSERT_EQ(phrases.size(), 40);
    EXPECT_EQ(phrases.first().expression, QStringLiteral("I’m down."));
    EXPECT_EQ(phrases.at(6).meanings.value(QStringLiteral("ko")), QStringLiteral("그럴 만하네."));
    QSet<QString> expressions;
    for (const auto &phrase : phrases) {
        expressions.insert(phrase.expression);
        for (const char *language : {"ko", "en", "ja", "zh-Hans", "zh-Hant", "es", "fr", "de", "pt"})
            EXPECT_FALSE(phrase.meanings.value(QLatin1String(language)).isEmpty())
                << phrase.expression.toStdString() << ' ' << language;
    }
    EXPECT_EQ(expressions.size(), 40);
    EXPECT_EQ(ui::phraseCardText(phrases.at(1), QStringLiteral("en")),
              QStringLiteral("“No rush.” — Take your time."));

    struct Case
    {
        const char *language, *script, *region, *expected;
    };
    for (const Case &c : std::initializer_list<Case>{{"zh", "", "TW", "zh-Hant"},
                                                     {"zh", "", "HK", "zh-Hant"},
                                                     {"zh", "Hans", "HK", "zh-Hans"},
                                                     {"zh", "Hant", "CN", "zh-Hant"},
                                                     {"zh", "", "SG", "zh-Hans"},
                                                     {"zh", "", "", "zh-Hans"},
                                                     {"nl", "", "NL", "en"},
                                                     {"ko", "", "KR", "ko"},
                                                     {"pt", "", "BR", "pt"},
                                                     {"ja", "", "JP", "ja"},
                                                     {"iw", "", "IL", "en"}})
        EXPECT_EQ(ui::phraseLanguageFor(QLatin1String(c.language), QLatin1String(c.script),
                                        QLatin1String(c.region)),
                  QLatin1String(c.expected))
            << c.language << '-' << c.script << '-' << c.region;
}

// A page over a real installer: a model and a runtime archive served over HTTPS on loopback.
class SetupPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        appHome = dir.filePath(QStringLiteral("home"));
        const QString made = dir.filePath(QStringLiteral("made.tar.gz"));
        makeArchive(made, ArchiveFormat::TarGz,
                    {ArchiveItem::file(kTop + QStringLiteral("llama-server"), "#!/bin/sh\n", 0755)});
        const std::string archive = readFile(made).toStdString();
        server.serve("/m/model.gguf", model);
        server.serve("/r/runtime.tar.gz", archive);
        runtime = entryFor(QStringLiteral("runtime.tar.gz"), server.baseUrl() + "/r/runtime.tar.gz", archive);
        storage = std::make_unique<ModelStorage>(
            dir.filePath(QStringLiteral("models")),
            provisioning::ModelCatalog{{kTag, entryFor(QStringLiteral("model.gguf"),
                                                       server.baseUrl() + "/m/model.gguf", model)}},
            QStringList{kTag}, QStringLiteral("release"));
        core::AppConfig config = core::defaultConfig(appHome, QStringLiteral("test"));
        config.lanes = {{kTag, core::EngineSpec::llamaServer(managedModel(), core::kDefaultLanePort),
                         std::nullopt}};
        installer = std::make_unique<RuntimeInstaller>(*storage, appHome, config, runtime);
        log = core::AppLog::openLog(dir.filePath(QStringLiteral("home/logs")));
        QDir().mkpath(dir.filePath(QStringLiteral("home/logs")));
        ui::setupTimings() = {20ms, 5000ms, 0ms, 50.0};
    }
    void TearDown() override { ui::setupTimings() = {}; }

    QString managedModel() const
    {
        return storage->entryFile(storage->catalog().first().entry);
    }

    std::unique_ptr<SetupPage> makePage()
    {
        auto page = std::make_unique<SetupPage>(*installer, log);
        page->resize(640, 560);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !text(*page, "setupDescription").startsWith(QStringLiteral("Checking")); }));
        return page;
    }

    static QString text(const QWidget &page, const char *name)
    {
        const auto *label = page.findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QString();
    }
    static bool shown(const QWidget &page, const char *name)
    {
        const auto *widget = page.findChild<QWidget *>(QLatin1String(name));
        return widget && widget->isVisibleTo(&page);
    }
    static QPushButton *button(const QWidget &page)
    {
        return page.findChild<QPushButton *>(QStringLiteral("setupButton"));
    }

    ShortTimings timings;
    QTemporaryDir dir;
    FileServer server{trustedCertificates()};
    std::string model = patternBytes(3 * 1024 * 1024, 21);
    QString appHome;
    ModelCatalogEntry runtime;
    std::unique_ptr<ModelStorage> storage;
    std::unique_ptr<RuntimeInstaller> installer;
    core::AppLog log;
};

TEST_F(SetupPageTest, IdleScreenShowsTheEstimateAndStartDownload)
{
    const auto page = makePage();
    EXPECT_EQ(text(*page, "setupTitle"), QStringLiteral("Get ready to write"));
    EXPECT_TRUE(text(*page, "setupDescription").startsWith(
        QStringLiteral("Download the missing AI files to translate and edit offline.\nAbout 3.")));
    EXPECT_EQ(button(*page)->text(), QStringLiteral("Start download"));
    EXPECT_FALSE(shown(*page, "setupProgress"));
    EXPECT_FALSE(shown(*page, "setupPhraseCard"));
    EXPECT_FALSE(shown(*page, "setupError"));
}

TEST_F(SetupPageTest, CancelPausesAndRetryResumesFromTheKeptBytes)
{
    server.setPause(20ms);
    const auto page = makePage();
    QSignalSpy completed(page.get(), &SetupPage::completed);
    button(*page)->click();
    ASSERT_TRUE(page->isBusy()) << page->errorText().toStdString();
    EXPECT_EQ(button(*page)->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(shown(*page, "setupPhraseCard"));
    EXPECT_TRUE(text(*page, "setupPhrase").startsWith(QStringLiteral("“I’m down.” — ")));

    auto *bar = page->findChild<QProgressBar *>(QStringLiteral("setupProgressBar"));
    // Some bytes, then the pause.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0 && bar->value() > 0; }, 20000));
    EXPECT_EQ(text(*page, "setupPhase"), QStringLiteral("Downloading AI model…"));
    EXPECT_TRUE(text(*page, "setupBytes").contains(QStringLiteral(" GB · ")));
    EXPECT_TRUE(shown(*page, "setupSpeed"));
    button(*page)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isBusy(); }, 20000));
    EXPECT_EQ(page->errorText(), QStringLiteral("Download cancelled. Retry to resume."));
    EXPECT_EQ(text(*page, "setupError"), page->errorText());
    EXPECT_EQ(button(*page)->text(), QStringLiteral("Retry"));
    EXPECT_FALSE(shown(*page, "setupProgress"));
    const qint64 kept = QFileInfo(managedModel() + QStringLiteral(".partial")).size();
    ASSERT_GT(kept, 0);
    // A pause is not a failure: nothing is logged.
    EXPECT_FALSE(QFileInfo::exists(log.path()));

    server.setPause(0ms);
    button(*page)->click();
    ASSERT_TRUE(page->isBusy());
    EXPECT_TRUE(page->errorText().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completed.isEmpty(); }, 30000));
    EXPECT_TRUE(page->isDone());
    EXPECT_EQ(completed.size(), 1);
    EXPECT_EQ(readFile(managedModel()).toStdString(), model);
    const auto requests = server.requests();
    bool resumed = false;
    for (const auto &request : requests)
        resumed = resumed || request.range == "bytes=" + std::to_string(kept) + "-";
    EXPECT_TRUE(resumed);
    EXPECT_FALSE(runTask(installer->needsSetup()));
}

TEST_F(SetupPageTest, SilenceTurnsTheSpeedLineToWaitingWithoutAnyReport)
{
    // A transfer that stops for a while after its first bytes; the screen's clock runs 50 times
    // faster, so the pause is a minute to the speed meter.
    server.setPause(1500ms);
    const auto page = makePage();
    button(*page)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(*page, "setupSpeed"); }, 20000));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("setupSpeed"))->toolTip(),
              QStringLiteral("Estimate for this download. File checking and installation follow."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(*page, "setupSpeed") == QStringLiteral("Waiting for download…"); }, 5000));
    page->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isBusy(); }, 20000));
}

TEST_F(SetupPageTest, FailuresAreShownAndLogged)
{
    // The model is in place; the runtime archive cannot be written: the disk is full.
    QDir().mkpath(QFileInfo(managedModel()).absolutePath());
    writeFile(managedModel(), QByteArray::fromStdString(model));
    {
        const DiskFullBelow full(installer->runtimeFolder(), 0);
        const auto page = makePage();
        button(*page)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isBusy(); }, 20000));
        EXPECT_EQ(page->errorText(), QStringLiteral("Not enough disk space. Free up space, then retry."));
        EXPECT_EQ(button(*page)->text(), QStringLiteral("Retry"));
    }

    server.setFault(FileServer::Fault::Status, 404);
    const auto page = makePage();
    button(*page)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isBusy(); }, 20000));
    EXPECT_EQ(page->errorText(), QStringLiteral("Download HTTP 404"));
    EXPECT_TRUE(shown(*page, "setupError"));
    const QString logged = QString::fromUtf8(readFile(log.path()));
    EXPECT_TRUE(logged.contains(QStringLiteral("runtime-setup  phase=Retrying runtime.tar.gz bytes=0/")))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("error=Download HTTP 404")));
    EXPECT_TRUE(logged.contains(QStringLiteral("error=Not enough disk space. Free up space, then retry.")));
}

// Pictures of the three states in both themes and two languages, for a person to look at.
TEST_F(SetupPageTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("VELKARION_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "VELKARION_SCREENSHOT_DIR is not set";
    QDir().mkpath(folder);
    ui::ThemeController controller(
        new ui::SystemColorScheme(QStringLiteral("no-such-connection"), nullptr));
    const auto save = [&](QWidget &widget, const QString &name) {
        if (controller.runningTransitions() > 0) {
            QSignalSpy finished(&controller, &ui::ThemeController::transitionFinished);
            finished.wait(2000);
        }
        // The page's layout settles on the next pass of the event loop after a state change;
        // the scroll area sizes its content on the pass after that.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ASSERT_TRUE(widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    };
    for (const char *language : {"en", "ko"}) {
        for (const bool dark : {false, true}) {
            l10n::installUiLanguage(QLatin1String(language));
            controller.setMode(dark ? ui::ThemeMode::Dark : ui::ThemeMode::Light);
            const QString suffix = QStringLiteral("-%1-%2").arg(QLatin1String(language),
                                                                 dark ? QStringLiteral("dark") : QStringLiteral("light"));
            QDir(storage->root()).removeRecursively();
            server.setFault(FileServer::Fault::None);
            server.setPause(40ms);
            const auto page = makePage();
            // As on a desktop in that language, whose locale the phrase meanings follow.
            page->setPhraseLanguage(QLatin1String(language));
            save(*page, QStringLiteral("setup-idle") + suffix);

            button(*page)->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return text(*page, "setupSpeed").contains(QStringLiteral("/s")); }, 20000));
            save(*page, QStringLiteral("setup-downloading") + suffix);
            page->trigger();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isBusy(); }, 20000));

            server.setPause(0ms);
            server.setFault(FileServer::Fault::Status, 404);
            button(*page)->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isBusy(); }, 20000));
            save(*page, QStringLiteral("setup-failed") + suffix);
        }
    }
    l10n::installUiLanguage(QStringLiteral("en"));
}

} // namespace
} // namespace velkarion::test
