#include "archive_maker.h"
#include "provisioning_fixture.h"
#include "write_faults.h"

#include "core/app_config.h"
#include "core/errors.h"
#include "provisioning/errors.h"
#include "provisioning/model_downloader.h"
#include "provisioning/model_storage.h"
#include "provisioning/runtime_installer.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

using velkarion::provisioning::DownloadCancelled;
using velkarion::provisioning::MissingBytes;
using velkarion::provisioning::ModelCatalogEntry;
using velkarion::provisioning::ModelDownloader;
using velkarion::provisioning::ModelStorage;
using velkarion::provisioning::RuntimeInstaller;

namespace velkarion::test {
namespace {

const QString kTag = QString::fromLatin1(core::kDefaultLaneTag);
const QString kTop = QStringLiteral("llama-b10621/");
const QString kArchiveName = QStringLiteral("llama-b10621-bin-ubuntu-vulkan-x64.tar.gz");

QByteArray archiveBytes(const QString &folder, const QString &name, const QList<ArchiveItem> &items)
{
    const QString path = folder + QLatin1Char('/') + name;
    makeArchive(path, ArchiveFormat::TarGz, items);
    return readFile(path);
}

QList<ArchiveItem> releaseItems(const QByteArray &marker = "v1")
{
    return {ArchiveItem::folder(kTop),
            ArchiveItem::file(kTop + QStringLiteral("llama-server"), "#!/bin/sh\n# " + marker + "\n",
                              0755),
            ArchiveItem::file(kTop + QStringLiteral("libllama.so"), "lib")};
}

// A data folder, a model home and a server for one model and one runtime archive.
class InstallerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        appHome = dir.filePath(QStringLiteral("home"));
        QDir().mkpath(appHome);
        server.serve("/m/model.gguf", model);
        const QByteArray runtime = archiveBytes(dir.path(), QStringLiteral("made.tar.gz"), releaseItems());
        runtimeEntry = serveArchive(kArchiveName, runtime);
        storage = std::make_unique<ModelStorage>(
            dir.filePath(QStringLiteral("models")),
            provisioning::ModelCatalog{{kTag, entryFor(QStringLiteral("model.gguf"),
                                                       server.baseUrl() + "/m/model.gguf", model)}},
            QStringList{kTag}, QStringLiteral("release"));
        config = core::defaultConfig(appHome, QStringLiteral("test"));
        config.lanes = {{kTag, core::EngineSpec::llamaServer(managedModel(), core::kDefaultLanePort),
                         std::nullopt}};
    }

    ModelCatalogEntry serveArchive(const QString &name, const QByteArray &bytes)
    {
        const std::string path = "/r/" + name.toStdString();
        server.serve(path, bytes.toStdString());
        return entryFor(name, server.baseUrl() + QString::fromStdString(path), bytes.toStdString());
    }

    QString managedModel() const { return storage ? storage->entryFile(storage->catalog().first().entry) : QString(); }

    RuntimeInstaller installer(const ModelCatalogEntry &runtime) const
    {
        return RuntimeInstaller(*storage, appHome, config, runtime);
    }
    RuntimeInstaller installer() const { return installer(runtimeEntry); }

    void install(const RuntimeInstaller &target, std::function<void(ModelDownloader &, const QString &)> onReport = {})
    {
        ModelDownloader downloader;
        statuses.clear();
        const provisioning::ProgressFunction progress = [&](const QString &status, qint64 received,
                                                           qint64 total) {
            statuses.append(status + QStringLiteral(" ") + QString::number(received) + QLatin1Char('/')
                            + QString::number(total));
            if (onReport)
                onReport(downloader, status);
        };
        RuntimeInstaller copy = target;
        runTask(copy.install(downloader, progress));
    }

    int requestsFor(const QString &name) const
    {
        int count = 0;
        for (const auto &request : server.requests())
            count += QString::fromStdString(request.path).endsWith(name) ? 1 : 0;
        return count;
    }

    bool ready(const RuntimeInstaller &target) { return runTask(target.isRuntimeReady()); }

    ShortTimings timings;
    QTemporaryDir dir;
    FileServer server{trustedCertificates()};
    std::string model = patternBytes(4096, 11);
    QString appHome;
    ModelCatalogEntry runtimeEntry;
    std::unique_ptr<ModelStorage> storage;
    core::AppConfig config;
    QStringList statuses;
};

TEST_F(InstallerTest, FreshInstallPlacesModelAndRuntimeThenMarksThem)
{
    const RuntimeInstaller target = installer();
    EXPECT_FALSE(ready(target));
    install(target);

    EXPECT_EQ(readFile(managedModel()).toStdString(), model);
    const QFileInfo program(target.managedExecutable());
    ASSERT_TRUE(program.isFile());
    EXPECT_TRUE(program.isExecutable());
    EXPECT_EQ(program.absolutePath(), QFileInfo(target.installFolder()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(target.installFolder() + QStringLiteral("/libllama.so")));
    EXPECT_FALSE(QFileInfo::exists(target.stagingFolder()));
    EXPECT_TRUE(QFileInfo::exists(target.archivePath())); // kept for a later reinstallation
    EXPECT_EQ(readFile(target.markerPath()),
              (storage->catalog().first().entry.sha256 + QLatin1Char('\n') + runtimeEntry.sha256
               + QLatin1Char('\n'))
                  .toUtf8());
    EXPECT_TRUE(statuses.contains(QStringLiteral("Installing llama-server 0/0")));
    EXPECT_EQ(target.managedExecutable(), config.llamaServer);
    EXPECT_TRUE(ready(target));
    EXPECT_FALSE(runTask(target.needsSetup()));
}

// Links planted at the downloads' partial names lead nowhere: a symbolic one at the runtime
// archive's, a hard one at the model's. What they point at stays as it was.
TEST_F(InstallerTest, LinksPlantedAtThePartialFilesReceiveNothing)
{
    const RuntimeInstaller target = installer();
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
    const QString shared = dir.filePath(QStringLiteral("shared.txt"));
    writeFile(elsewhere, "elsewhere");
    writeFile(shared, "shared");
    QDir().mkpath(target.runtimeFolder());
    QDir().mkpath(QFileInfo(managedModel()).path());
    ASSERT_TRUE(QFile::link(elsewhere, target.archivePath() + QStringLiteral(".partial")));
    ASSERT_EQ(::link(QFile::encodeName(shared).constData(),
                     QFile::encodeName(managedModel() + QStringLiteral(".partial")).constData()),
              0);

    install(target);
    EXPECT_EQ(readFile(elsewhere), "elsewhere");
    EXPECT_EQ(readFile(shared), "shared");
    EXPECT_EQ(readFile(managedModel()).toStdString(), model);
    EXPECT_FALSE(QFileInfo(target.archivePath()).isSymLink());
    EXPECT_TRUE(ready(target));
}

TEST_F(InstallerTest, CustomExecutableIsTrustedWithoutMarkerAndNothingIsDownloadedForIt)
{
    const QString custom = dir.filePath(QStringLiteral("custom/llama-server"));
    QDir().mkpath(dir.filePath(QStringLiteral("custom")));
    writeFile(custom, "#!/bin/sh\n");
    config.llamaServer = custom;
    const RuntimeInstaller target = installer();
    EXPECT_TRUE(ready(target));
    install(target);
    EXPECT_EQ(requestsFor(kArchiveName), 0);
    EXPECT_FALSE(QFileInfo::exists(target.installFolder()));

    QFile::remove(custom);
    EXPECT_FALSE(ready(target));
    try {
        install(target);
        FAIL() << "a missing custom program must fail";
    } catch (const core::StateError &error) {
        EXPECT_EQ(error.text(), QStringLiteral("Configured llama-server executable is missing. "
                                               "Check its path in config.json."));
    }
}

TEST_F(InstallerTest, OlderMarkerReinstallsFromTheKeptArchiveAndReplacesTheFolder)
{
    const RuntimeInstaller target = installer();
    install(target);
    writeFile(target.installFolder() + QStringLiteral("/stale.txt"), "old release");
    writeFile(target.markerPath(), QByteArray(64, 'a') + "\n" + QByteArray(64, 'b') + "\n");
    EXPECT_FALSE(ready(target));
    EXPECT_TRUE(runTask(target.needsSetup()));

    const int archiveRequests = requestsFor(kArchiveName);
    install(target);
    EXPECT_EQ(requestsFor(kArchiveName), archiveRequests);
    EXPECT_FALSE(QFileInfo::exists(target.installFolder() + QStringLiteral("/stale.txt")));
    EXPECT_TRUE(ready(target));
}

TEST_F(InstallerTest, MissingProgramMakesTheRuntimeNotReadyDespiteTheMarker)
{
    const RuntimeInstaller target = installer();
    install(target);
    QFile::remove(target.managedExecutable());
    EXPECT_TRUE(QFileInfo::exists(target.markerPath()));
    EXPECT_FALSE(ready(target));
    install(target);
    EXPECT_TRUE(ready(target));
}

TEST_F(InstallerTest, LeftoverStagingFolderIsRemovedBeforeUnpacking)
{
    const RuntimeInstaller target = installer();
    QDir().mkpath(target.stagingFolder());
    writeFile(target.stagingFolder() + QStringLiteral("/half-written.bin"), "xx");
    install(target);
    EXPECT_FALSE(QFileInfo::exists(target.stagingFolder()));
    EXPECT_FALSE(QFileInfo::exists(target.installFolder() + QStringLiteral("/half-written.bin")));
    EXPECT_TRUE(ready(target));
}

TEST_F(InstallerTest, FailedUnpackingLeavesThePreviousInstallationAlone)
{
    install(installer());
    const QByteArray previousMarker = readFile(installer().markerPath());
    const QByteArray previousProgram = readFile(installer().managedExecutable());

    struct Case
    {
        const char *what;
        QList<ArchiveItem> items;
        QString expected;
    };
    const QString outside = dir.filePath(QStringLiteral("home/runtime/escaped"));
    const QList<Case> cases = {
        {"no llama-server", {ArchiveItem::folder(kTop), ArchiveItem::file(kTop + QStringLiteral("README"), "r")},
         QStringLiteral("Runtime extraction failed: llama-server is missing from the archive")},
        {"hostile entries",
         {ArchiveItem::file(kTop + QStringLiteral("llama-server"), "x", 0755),
          ArchiveItem::file(QStringLiteral("../escaped"), "x"), ArchiveItem::file(outside, "x")},
         QStringLiteral("Runtime extraction failed: ")},
        {"absolute entry first", {ArchiveItem::file(outside, "x")}, QStringLiteral("Runtime extraction failed: ")},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("other-%1.tar.gz").arg(++number);
        const ModelCatalogEntry other = serveArchive(name, archiveBytes(dir.path(), name, c.items));
        const RuntimeInstaller target = installer(other);
        try {
            install(target);
            ADD_FAILURE() << "unpacking must fail";
        } catch (const core::StateError &error) {
            EXPECT_TRUE(error.text().startsWith(c.expected)) << error.text().toStdString();
            EXPECT_GT(error.text().size(), QStringLiteral("Runtime extraction failed: ").size());
        }
        EXPECT_EQ(readFile(target.markerPath()), previousMarker);
        EXPECT_EQ(readFile(target.managedExecutable()), previousProgram);
        EXPECT_FALSE(QFileInfo::exists(target.stagingFolder()));
        EXPECT_FALSE(QFileInfo::exists(outside));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escaped"))));
    }
}

// A reinstallation that fills the disk while unpacking keeps what was installed.
TEST_F(InstallerTest, DiskFillingUpWhileUnpackingKeepsThePreviousInstallation)
{
    install(installer());
    const QByteArray previousMarker = readFile(installer().markerPath());
    const QByteArray previousLibrary = readFile(installer().installFolder() + QStringLiteral("/libllama.so"));

    QList<ArchiveItem> items = releaseItems("v2");
    items.append(ArchiveItem::file(kTop + QStringLiteral("libggml.so"), QByteArray(1 << 20, 'g')));
    const QString name = QStringLiteral("larger.tar.gz");
    const RuntimeInstaller target = installer(serveArchive(name, archiveBytes(dir.path(), name, items)));
    {
        const DiskFullBelow full(target.stagingFolder(), 64 * 1024);
        EXPECT_THROW(install(target), provisioning::NotEnoughSpace);
        EXPECT_GT(full.refusals(), 0);
    }
    EXPECT_EQ(readFile(target.markerPath()), previousMarker);
    EXPECT_FALSE(ready(target));
    EXPECT_EQ(readFile(target.installFolder() + QStringLiteral("/libllama.so")), previousLibrary);
    EXPECT_TRUE(readFile(target.managedExecutable()).endsWith("# v1\n"));
    EXPECT_FALSE(QFileInfo::exists(target.installFolder() + QStringLiteral("/libggml.so")));
    EXPECT_FALSE(QFileInfo::exists(target.stagingFolder()));
}

TEST_F(InstallerTest, CancelBeforeUnpackingTouchesNothing)
{
    const RuntimeInstaller target = installer();
    EXPECT_THROW(install(target,
                         [](ModelDownloader &downloader, const QString &status) {
                             if (status == QStringLiteral("Verifying ") + kArchiveName)
                                 downloader.cancel();
                         }),
                 DownloadCancelled);
    EXPECT_FALSE(QFileInfo::exists(target.stagingFolder()));
    EXPECT_FALSE(QFileInfo::exists(target.installFolder()));
    EXPECT_FALSE(QFileInfo::exists(target.markerPath()));
}

TEST_F(InstallerTest, CancelDuringUnpackingTakesEffectAfterItAndTheNextRunInstalls)
{
    const RuntimeInstaller target = installer();
    EXPECT_THROW(install(target,
                         [](ModelDownloader &downloader, const QString &status) {
                             if (status == QLatin1String(RuntimeInstaller::kStatusInstalling))
                                 downloader.cancel();
                         }),
                 DownloadCancelled);
    EXPECT_FALSE(QFileInfo::exists(target.markerPath()));
    EXPECT_FALSE(QFileInfo::exists(target.installFolder()));
    EXPECT_FALSE(ready(target));

    install(target);
    EXPECT_TRUE(ready(target));
    EXPECT_FALSE(QFileInfo::exists(target.stagingFolder()));
}

// Readiness is judged from lengths, never by hashing.
TEST_F(InstallerTest, ReadinessAndMissingBytesFollowWhatIsOnDisk)
{
    const qint64 modelSize = qint64(model.size());
    const qint64 runtimeSize = runtimeEntry.size;
    const auto placeRuntime = [this](bool program, bool marker, bool currentDigest) {
        const RuntimeInstaller target = installer();
        QDir().mkpath(target.installFolder());
        if (program)
            writeFile(target.managedExecutable(), "#!/bin/sh\n");
        if (marker)
            writeFile(target.markerPath(),
                      (QByteArray(64, 'c') + "\n"
                       + (currentDigest ? runtimeEntry.sha256.toUtf8() : QByteArray(64, 'd')) + "\n"));
    };
    const auto placeModel = [this](const QString &suffix, std::string bytes) {
        writeFile(managedModel() + suffix, QByteArray::fromStdString(bytes));
    };
    struct Case
    {
        const char *what;
        std::function<void()> arrange;
        bool needsSetup;
        MissingBytes missing;
    };
    const QList<Case> cases = {
        {"fresh machine", [] {}, true, {modelSize, runtimeSize}},
        {"everything in place",
         [&] { placeRuntime(true, true, true); placeModel({}, model); }, false, {0, 0}},
        {"model of the right length but damaged",
         [&] { placeRuntime(true, true, true); placeModel({}, patternBytes(model.size(), 5)); }, false, {0, 0}},
        {"model missing", [&] { placeRuntime(true, true, true); }, true, {modelSize, 0}},
        {"model of another length",
         [&] { placeRuntime(true, true, true); placeModel({}, model.substr(1)); }, true, {modelSize, 0}},
        {"only a partial file of the right length",
         [&] { placeRuntime(true, true, true); placeModel(QStringLiteral(".partial"), model); }, true,
         {modelSize, 0}},
        {"program missing, marker present",
         [&] { placeRuntime(false, true, true); placeModel({}, model); }, true, {0, runtimeSize}},
        {"program present, marker missing",
         [&] { placeRuntime(true, false, true); placeModel({}, model); }, true, {0, 0}},
        {"marker of an older release",
         [&] { placeRuntime(true, true, false); placeModel({}, model); }, true, {0, 0}},
        {"a lane served elsewhere",
         [&] {
             placeRuntime(true, true, true);
             placeModel({}, model);
             config.lanes.append({QStringLiteral("remote"),
                                  core::EngineSpec::openAiCompatible(QStringLiteral("https://x"), QStringLiteral("m")),
                                  std::nullopt});
         },
         true, {modelSize, 0}},
    };
    const core::AppConfig original = config;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(appHome).removeRecursively();
        QDir(storage->root()).removeRecursively();
        QDir().mkpath(QFileInfo(managedModel()).absolutePath());
        config = original;
        c.arrange();
        const RuntimeInstaller target = installer();
        EXPECT_EQ(runTask(target.needsSetup()), c.needsSetup);
        const MissingBytes missing = runTask(target.estimateMissing());
        EXPECT_EQ(missing.modelBytes, c.missing.modelBytes);
        EXPECT_EQ(missing.runtimeBytes, c.missing.runtimeBytes);
    }
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace velkarion::test
