#include "provisioning_fixture.h"

#include "provisioning/errors.h"
#include "provisioning/model_storage.h"

#include "core/errors.h"
#include "core/json.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <QCoroSignal>

#include <fcntl.h>
#include <sys/stat.h>

using namespace std::chrono_literals;
using velkarion::core::AppConfig;
using velkarion::core::EngineSpec;
using velkarion::core::Lane;
using velkarion::provisioning::CatalogItem;
using velkarion::provisioning::ModelCatalogEntry;
using velkarion::provisioning::ModelStorage;

namespace velkarion::test {
namespace {

qint64 micros(const struct timespec &time) { return qint64(time.tv_sec) * 1'000'000 + time.tv_nsec / 1'000; }

Lane serverLane(const QString &tag, const QString &path)
{
    return Lane{tag, EngineSpec::llamaServer(path, 58940), std::nullopt};
}

void makeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    writeFile(path, bytes);
}

class StorageTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    ModelCatalogEntry model() const { return storage.catalog().front().entry; }
    ModelCatalogEntry other() const { return storage.catalog().back().entry; }
    QString managed() const { return storage.entryFile(model()); }
    QString recordPath() const { return storage.externalRecordFile(model()); }

    AppConfig configWith(QList<Lane> lanes) const
    {
        AppConfig config;
        config.lanes = std::move(lanes);
        return config;
    }

    QString adoptedPath(const AppConfig &config)
    {
        const AppConfig adopted = runTask(storage.adoptRequiredModels(config, appHome));
        EXPECT_EQ(adopted.lanes.size(), 1);
        return adopted.lanes.value(0).engine.modelPath;
    }

    QTemporaryDir dir;
    ScopedEnv xdg{"XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/xdg"))};
    ScopedEnv home{"HOME", QFile::encodeName(dir.path() + QStringLiteral("/home"))};
    std::string modelBytes = patternBytes(64 * 1024, 1);
    std::string otherBytes = patternBytes(20 * 1024, 2);
    QString root = path(QStringLiteral("models"));
    QString appHome = path(QStringLiteral("app"));
    ModelStorage storage{root,
                         {CatalogItem{QStringLiteral("req"),
                                      entryFor(QStringLiteral("model.gguf"), QStringLiteral("https://127.0.0.1:1/m"),
                                               modelBytes)},
                          CatalogItem{QStringLiteral("spare"),
                                      entryFor(QStringLiteral("spare.gguf"), QStringLiteral("https://127.0.0.1:1/s"),
                                               otherBytes)}},
                         {QStringLiteral("req")},
                         QStringLiteral("release")};
};

TEST_F(StorageTest, FreshMachineMarksTheEntryAndLeavesOneLaneAtTheManagedPath)
{
    AppConfig config = configWith({serverLane(QStringLiteral("req"), path(QStringLiteral("nowhere/model.gguf"))),
                                   Lane{QStringLiteral("cloud"),
                                        EngineSpec::openAiCompatible(QStringLiteral("https://x"), QStringLiteral("m")),
                                        std::nullopt}});
    const AppConfig adopted = runTask(storage.adoptRequiredModels(config, appHome));

    EXPECT_EQ(adopted.lanes, QList<Lane>{serverLane(QStringLiteral("req"), managed())});
    EXPECT_EQ(readFile(storage.markerFile(model(), QStringLiteral("release"))), "1");
    EXPECT_FALSE(QFileInfo::exists(managed()));
    EXPECT_FALSE(QFileInfo::exists(recordPath()));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/.lock")));
}

TEST_F(StorageTest, CopyFromTheOldDataFolderIsMovedIn)
{
    const QString legacy = appHome + QStringLiteral("/runtime/models/model.gguf");
    makeFile(legacy, QByteArray::fromStdString(modelBytes));
    EXPECT_EQ(adoptedPath(configWith({})), managed());

    EXPECT_EQ(readFile(managed()), QByteArray::fromStdString(modelBytes));
    EXPECT_FALSE(QFileInfo::exists(legacy));
    EXPECT_FALSE(QFileInfo::exists(recordPath()));
}

TEST_F(StorageTest, DamagedOldCopyIsLeftWhereItIs)
{
    const QString legacy = appHome + QStringLiteral("/runtime/models/model.gguf");
    const QByteArray damaged = QByteArray::fromStdString(patternBytes(modelBytes.size(), 9));
    makeFile(legacy, damaged);
    EXPECT_EQ(adoptedPath(configWith({})), managed());
    EXPECT_EQ(readFile(legacy), damaged);
    EXPECT_FALSE(QFileInfo::exists(managed()));
}

TEST_F(StorageTest, CopyNamedByAnOldLaneIsRecordedWithItsStatus)
{
    const QString copy = path(QStringLiteral("elsewhere/model.gguf"));
    makeFile(copy, QByteArray::fromStdString(modelBytes));
    const AppConfig config = configWith({serverLane(QStringLiteral("old-tag"), copy)});
    EXPECT_EQ(adoptedPath(config), copy);

    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &status), 0);
    const QByteArray record = readFile(recordPath());
    const auto json = core::decodeJson(record);
    ASSERT_TRUE(json && json->is_object()) << record.toStdString();
    std::vector<std::string> keys;
    for (const auto &item : json->items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"path", "size", "modified", "changed"}));
    EXPECT_EQ((*json)["path"], copy.toStdString());
    EXPECT_EQ((*json)["size"], qint64(modelBytes.size()));
    EXPECT_EQ((*json)["modified"], micros(status.st_mtim));
    EXPECT_EQ((*json)["changed"], micros(status.st_ctim));

    // The next start finds it again through its record alone.
    EXPECT_EQ(adoptedPath(configWith({})), copy);
    EXPECT_EQ(readFile(recordPath()), record);
}

// The record decides without hashing: a damaged copy that its record still describes is taken
// as it is; once the file is touched, hashing runs again and turns it down.
TEST_F(StorageTest, RecordIsTrustedUntilTheFileIsTouched)
{
    const QString copy = path(QStringLiteral("elsewhere/model.gguf"));
    makeFile(copy, QByteArray::fromStdString(patternBytes(modelBytes.size(), 4)));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &status), 0);
    core::Json record = core::Json::object();
    record["path"] = copy.toStdString();
    record["size"] = qint64(modelBytes.size());
    record["modified"] = micros(status.st_mtim);
    record["changed"] = micros(status.st_ctim);
    makeFile(recordPath(), core::encodeJsonFile(record));

    EXPECT_EQ(adoptedPath(configWith({})), copy);

    const struct timespec later[2] = {{status.st_atim.tv_sec + 5, 0}, {status.st_mtim.tv_sec + 5, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), later, 0), 0);
    EXPECT_EQ(adoptedPath(configWith({})), managed());
}

TEST_F(StorageTest, CopyThatChangesWhileItIsHashedIsNotRecorded)
{
    // Large enough that hashing spans many turns of the event loop, which touch the file.
    const std::string large = patternBytes(64 * 1024 * 1024, 8);
    ModelStorage big(root,
                     {CatalogItem{QStringLiteral("req"),
                                  entryFor(QStringLiteral("model.gguf"), QStringLiteral("https://127.0.0.1:1/m"),
                                           large)}},
                     {QStringLiteral("req")}, QStringLiteral("release"));
    const QString copy = path(QStringLiteral("elsewhere/model.gguf"));
    makeFile(copy, QByteArray::fromStdString(large));
    QTimer toucher;
    QObject::connect(&toucher, &QTimer::timeout, [&copy] {
        ::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), nullptr, 0);
    });
    toucher.start(0);
    try {
        runTask(big.adoptRequiredModels(configWith({serverLane(QStringLiteral("req"), copy)}), appHome));
        ADD_FAILURE() << "a changing copy was adopted";
    } catch (const core::StateError &error) {
        EXPECT_EQ(error.text(), QStringLiteral("Model changed while it was being verified. Retry."));
    }
    toucher.stop();
    EXPECT_FALSE(QFileInfo::exists(big.externalRecordFile(big.catalog().front().entry)));
}

struct RecordCase
{
    const char *name;
    // "%1" stands for the copy's path.
    const char *text;
    bool intactCopy;
    bool adopted;
};

class RecordTextTest : public StorageTest, public ::testing::WithParamInterface<RecordCase>
{
};

TEST_P(RecordTextTest, RecordTextOnlyEverAddsACandidate)
{
    const RecordCase &which = GetParam();
    const QString copy = path(QStringLiteral("kept/model.gguf"));
    const std::string bytes = which.intactCopy ? modelBytes : patternBytes(modelBytes.size(), 5);
    makeFile(copy, QByteArray::fromStdString(bytes));
    const QByteArray text = QString::fromUtf8(which.text).arg(copy).toUtf8();
    makeFile(recordPath(), text);

    EXPECT_EQ(adoptedPath(configWith({})), which.adopted ? copy : managed());
    if (!which.adopted) {
        EXPECT_EQ(readFile(recordPath()), text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, RecordTextTest,
    ::testing::Values(RecordCase{"BareStringIntact", "\"%1\"", true, true},
                      RecordCase{"BareStringDamaged", "\"%1\"", false, false},
                      RecordCase{"ObjectWithoutTimesDamaged", "{\"path\": \"%1\"}", false, false},
                      RecordCase{"NotJson", "{\"path\": \"%1\"", true, false}),
    [](const auto &info) { return std::string(info.param.name); });

struct LinkCase
{
    const char *name;
    const char *expected;
};

class SymbolicLinkTest : public StorageTest, public ::testing::WithParamInterface<LinkCase>
{
};

TEST_P(SymbolicLinkTest, EveryOperationRefusesALinkInTheStorage)
{
    const std::string which = GetParam().name;
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    makeFile(elsewhere + QStringLiteral("/file"), "x");
    QString storageRoot = root;
    const auto link = [](const QString &to, const QString &at) {
        QDir().mkpath(QFileInfo(at).path());
        ASSERT_TRUE(QFile::link(to, at)) << at.toStdString();
    };
    const QString folder = storage.entryFolder(model());
    if (which == "Root") {
        storageRoot = path(QStringLiteral("root-link"));
        link(elsewhere, storageRoot);
    } else if (which == "Ancestor") {
        link(elsewhere, path(QStringLiteral("ancestor")));
        storageRoot = path(QStringLiteral("ancestor/models"));
    } else if (which == "EntryFolder") {
        link(elsewhere, folder);
    } else if (which == "Lock") {
        link(elsewhere + QStringLiteral("/file"), root + QStringLiteral("/.lock"));
    } else {
        const std::map<std::string, QString> files{
            {"ModelFile", managed()},
            {"PartialFile", managed() + QStringLiteral(".partial")},
            {"DevMarker", folder + QStringLiteral("/.dev")},
            {"ReleaseMarker", folder + QStringLiteral("/.release")},
            {"Record", recordPath()},
            {"RecordTemporary", recordPath() + QStringLiteral(".tmp")},
        };
        link(elsewhere + QStringLiteral("/file"), files.at(which));
    }
    ModelStorage linked(storageRoot, storage.catalog(), storage.requiredKeys(), storage.channel());
    const QString expected = QString::fromUtf8(GetParam().expected);
    for (int operation = 0; operation < 3; ++operation) {
        try {
            if (operation == 0)
                runTask(linked.summarize());
            else if (operation == 1)
                runTask(linked.removeModels());
            else
                runTask(linked.adoptRequiredModels(configWith({}), appHome));
            ADD_FAILURE() << "operation " << operation << " accepted the link";
        } catch (const core::StateError &error) {
            EXPECT_EQ(error.text(), expected) << "operation " << operation;
        }
    }
    EXPECT_EQ(readFile(elsewhere + QStringLiteral("/file")), "x");
}

INSTANTIATE_TEST_SUITE_P(
    Links, SymbolicLinkTest,
    ::testing::Values(LinkCase{"Root", "Model storage must not be a symbolic link."},
                      LinkCase{"Ancestor", "Model storage must not be a symbolic link."},
                      LinkCase{"Lock", "Invalid model storage lock."},
                      LinkCase{"EntryFolder", "Model storage contains a symbolic link."},
                      LinkCase{"ModelFile", "Model storage contains a symbolic link."},
                      LinkCase{"PartialFile", "Model storage contains a symbolic link."},
                      LinkCase{"DevMarker", "Model storage contains a symbolic link."},
                      LinkCase{"ReleaseMarker", "Model storage contains a symbolic link."},
                      LinkCase{"Record", "Model storage contains a symbolic link."},
                      LinkCase{"RecordTemporary", "Model storage contains a symbolic link."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StorageTest, SummaryAndRemovalSpareWhatADevBuildStillUses)
{
    const QString spare = storage.entryFile(other());
    makeFile(managed(), QByteArray::fromStdString(modelBytes));
    makeFile(managed() + QStringLiteral(".partial"), QByteArray(100, 'p'));
    makeFile(storage.markerFile(model(), QStringLiteral("release")), "1");
    makeFile(storage.markerFile(model(), QStringLiteral("dev")), "");
    makeFile(spare + QStringLiteral(".partial"), QByteArray(300, 'q'));
    makeFile(storage.markerFile(other(), QStringLiteral("release")), "1");
    makeFile(storage.externalRecordFile(other()), "\"/somewhere\"");

    const auto rows = runTask(storage.summarize());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].entry, model());
    EXPECT_EQ(rows[0].bytes, qint64(modelBytes.size()) + 100);
    EXPECT_TRUE(rows[0].usedByDev);
    EXPECT_EQ(rows[1].entry, other());
    EXPECT_EQ(rows[1].bytes, 300);
    EXPECT_FALSE(rows[1].usedByDev);

    EXPECT_EQ(runTask(storage.removeModels()), 300);
    EXPECT_FALSE(QFileInfo::exists(storage.markerFile(model(), QStringLiteral("release"))));
    EXPECT_TRUE(QFileInfo::exists(managed()));
    EXPECT_TRUE(QFileInfo::exists(managed() + QStringLiteral(".partial")));
    EXPECT_FALSE(QFileInfo::exists(spare + QStringLiteral(".partial")));
    EXPECT_FALSE(QFileInfo::exists(storage.markerFile(other(), QStringLiteral("release"))));
    EXPECT_TRUE(QFileInfo::exists(storage.externalRecordFile(other())));
    EXPECT_TRUE(QFileInfo(storage.entryFolder(other())).isDir());
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/.lock")));
    EXPECT_EQ(runTask(storage.summarize()).size(), 1);
}

TEST_F(StorageTest, LinkedBytesCountOnlyFilesOutsideTheStorage)
{
    const QString copy = path(QStringLiteral("elsewhere/model.gguf"));
    makeFile(copy, QByteArray(1234, 'c'));
    makeFile(managed(), QByteArray(99, 'm'));
    EXPECT_EQ(storage.linkedExternalBytes(configWith({serverLane(QStringLiteral("req"), copy),
                                                      serverLane(QStringLiteral("req"), managed()),
                                                      serverLane(QStringLiteral("unknown"), copy),
                                                      serverLane(QStringLiteral("spare"), path(QStringLiteral("gone")))})),
              1234);
}

TEST_F(StorageTest, LaneModelsAreDownloadedIntoTheStorageOrMustExistOutsideIt)
{
    ShortTimings timings;
    FileServer server(trustedCertificates());
    server.serve("/m/model.gguf", modelBytes);
    ModelStorage served(root,
                        {CatalogItem{QStringLiteral("req"),
                                     entryFor(QStringLiteral("model.gguf"),
                                              server.baseUrl() + QStringLiteral("/m/model.gguf"), modelBytes)}},
                        {QStringLiteral("req")}, QStringLiteral("release"));
    provisioning::ModelDownloader downloader;
    int reports = 0;
    const provisioning::ProgressFunction progress = [&reports](const QString &, qint64, qint64) { ++reports; };
    runTask(served.ensureLaneModels(configWith({serverLane(QStringLiteral("req"), managed())}), downloader,
                                    progress));
    EXPECT_EQ(readFile(managed()), QByteArray::fromStdString(modelBytes));
    EXPECT_GT(reports, 0);

    try {
        runTask(served.ensureLaneModels(
            configWith({serverLane(QStringLiteral("req"), path(QStringLiteral("gone/model.gguf")))}), downloader,
            progress));
        ADD_FAILURE() << "a missing linked model was accepted";
    } catch (const core::StateError &error) {
        EXPECT_EQ(error.text(), QStringLiteral("External model missing: model.gguf"));
    }
}

// Jobs for one folder run one at a time, in order, whichever storage object queued them and
// whether the one before failed.
TEST_F(StorageTest, JobsForOneFolderQueueBehindEachOther)
{
    ModelStorage sameFolder(root + QStringLiteral("/../models/"), storage.catalog(), storage.requiredKeys(),
                            storage.channel());
    QStringList order;
    bool released = false;
    std::function<QCoro::Task<void>()> first = [&]() -> QCoro::Task<void> {
        order << QStringLiteral("first");
        QTimer gate;
        gate.setSingleShot(true);
        gate.start(0);
        co_await qCoro(&gate, &QTimer::timeout);
        released = true;
        throw core::StateError(QStringLiteral("first failed"));
    };
    std::function<QCoro::Task<void>()> second = [&]() -> QCoro::Task<void> {
        order << (released ? QStringLiteral("second") : QStringLiteral("second too early"));
        co_return;
    };
    auto firstTask = storage.withLock(first);
    auto secondTask = sameFolder.withLock(second);
    EXPECT_THROW(runTask(std::move(firstTask)), core::StateError);
    runTask(std::move(secondTask));
    EXPECT_EQ(order, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

TEST_F(StorageTest, SecondProcessWaitsForTheLockWhileTheEventLoopRuns)
{
    QDir().mkpath(root);
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(qEnvironmentVariable("STORAGE_LOCK_HOLDER"), {root});
    ASSERT_TRUE(holder.waitForStarted());
    while (!holder.canReadLine())
        ASSERT_TRUE(holder.waitForReadyRead(10'000)) << "the holder never took the lock";
    ASSERT_EQ(holder.readLine().trimmed(), "locked");

    bool ran = false;
    bool holderDoneFirst = false;
    std::function<QCoro::Task<void>()> job = [&]() -> QCoro::Task<void> {
        ran = true;
        holderDoneFirst = QFileInfo::exists(root + QStringLiteral("/holder-done"));
        co_return;
    };
    auto waiting = storage.withLock(job);
    // Runs only if the wait for the lock leaves the event loop free.
    bool ranBeforeRelease = true;
    QTimer::singleShot(0, [&] {
        ranBeforeRelease = ran;
        holder.write("go\n");
    });
    runTask(std::move(waiting), 20s);
    EXPECT_FALSE(ranBeforeRelease);
    EXPECT_TRUE(holderDoneFirst);
    // The holder may have ended while the job ran; waiting then reports false.
    if (holder.state() != QProcess::NotRunning) {
        ASSERT_TRUE(holder.waitForFinished(10'000));
    }
    EXPECT_EQ(holder.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(holder.exitCode(), 0);
}

} // namespace
} // namespace velkarion::test
