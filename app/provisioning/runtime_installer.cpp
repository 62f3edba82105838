#include "provisioning/runtime_installer.h"

#include "core/errors.h"
#include "core/expand_home.h"
#include "provisioning/errors.h"
#include "provisioning/file_access.h"
#include "provisioning/model_storage.h"
#include "provisioning/runtime_unpack.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velkarion::provisioning {

namespace {

const QString kRequiredFallbackKey = QString::fromLatin1(core::kDefaultLaneTag);

QString stripPrefix()
{
#ifdef Q_OS_WIN
    return {}; // the Windows archive keeps its files at the top level
#else
    return QString::fromLatin1(RuntimeInstaller::kLinuxArchiveTopFolder);
#endif
}

void removeFolder(const QString &path)
{
    QFileInfo info(path);
    if (info.isSymLink()) {
        QFile::remove(path);
        return;
    }
    if (info.exists() && !QDir(path).removeRecursively())
        throw core::StateError(QStringLiteral("Could not remove ") + path);
}

} // namespace

QString serverProgramName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("llama-server.exe");
#else
    return QStringLiteral("llama-server");
#endif
}

QString resolveServerExecutable(const QString &configured)
{
    if (configured == QLatin1String("bundled")) {
        const QDir twoUp(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
        return QDir::cleanPath(
            twoUp.absoluteFilePath(QStringLiteral("Helpers/llama-b10621/") + serverProgramName()));
    }
    return core::expandHome(configured);
}

RuntimeInstaller::RuntimeInstaller(ModelStorage &storage, QString appHome, core::AppConfig config,
                                   ModelCatalogEntry runtimeEntry)
    : m_storage(storage)
    , m_appHome(std::move(appHome))
    , m_config(std::move(config))
    , m_runtimeEntry(std::move(runtimeEntry))
{
}

// Built exactly as the default configuration writes it, so the raw value compares equal.
QString RuntimeInstaller::runtimeFolder() const { return core::joinPath(m_appHome, QStringLiteral("runtime")); }
QString RuntimeInstaller::installFolder() const
{
    return core::joinPath(runtimeFolder(), QString::fromLatin1(kInstallFolderName));
}
QString RuntimeInstaller::stagingFolder() const { return installFolder() + QStringLiteral(".partial"); }
QString RuntimeInstaller::managedExecutable() const
{
    return core::joinPath(installFolder(), serverProgramName());
}
QString RuntimeInstaller::archivePath() const
{
    return core::joinPath(runtimeFolder(), m_runtimeEntry.fileName);
}
QString RuntimeInstaller::markerPath() const
{
    return core::joinPath(runtimeFolder(), QString::fromLatin1(kMarkerName));
}
QString RuntimeInstaller::configuredExecutable() const
{
    return resolveServerExecutable(m_config.llamaServer);
}

std::optional<ModelCatalogEntry> RuntimeInstaller::entryForTag(const QString &tag) const
{
    return findEntry(m_storage.catalog(), tag);
}

QString RuntimeInstaller::markerText() const
{
    const QString key = m_storage.requiredKeys().isEmpty() ? kRequiredFallbackKey
                                                           : m_storage.requiredKeys().first();
    const auto model = entryForTag(key);
    return (model ? model->sha256 : QString()) + QLatin1Char('\n') + m_runtimeEntry.sha256
        + QLatin1Char('\n');
}

bool RuntimeInstaller::runtimeReadyNow() const
{
    if (!QFileInfo(configuredExecutable()).isFile())
        return false;
    // A program the user put elsewhere is theirs to keep working.
    if (m_config.llamaServer != managedExecutable())
        return true;
    QFile marker(markerPath());
    if (!marker.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(marker.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line == m_runtimeEntry.sha256)
            return true;
    }
    return false;
}

QCoro::Task<bool> RuntimeInstaller::isRuntimeReady() const { co_return runtimeReadyNow(); }

QCoro::Task<void> RuntimeInstaller::install(ModelDownloader &downloader,
                                            ProgressFunction progress)
{
    const auto report = [&progress](const QString &status, qint64 received, qint64 total) {
        if (progress)
            progress(status, received, total);
    };

    co_await m_storage.ensureLaneModels(m_config, downloader, progress);
    if (runtimeReadyNow())
        co_return;
    if (m_config.llamaServer != managedExecutable())
        throw core::StateError(QStringLiteral(
            "Configured llama-server executable is missing. Check its path in config.json."));

    // The archive lives beside the runtime, outside the model storage: no storage lock.
    const QString archive = archivePath();
    co_await downloader.download(m_runtimeEntry, archive, progress);
    downloader.throwIfCancelled();
    report(QString::fromLatin1(kStatusInstalling), 0, 0);

    const QString staging = stagingFolder();
    removeFolder(staging);
    const QString prefix = stripPrefix();
    const UnpackOutcome outcome = co_await unpackInWorker(archive, staging, prefix);
    downloader.throwIfCancelled();

    const QString program = core::joinPath(staging, serverProgramName());
    if (outcome.kind == UnpackOutcome::Kind::Done && QFileInfo(program).isFile()) {
        // Marker out first and in last: an interruption in between leaves "not ready".
        QFile::remove(markerPath());
        removeFolder(installFolder());
        if (!QDir().rename(staging, installFolder()))
            throw core::StateError(QStringLiteral("Runtime extraction failed: could not move ")
                                   + staging);
        writeFileFlushed(markerPath(), markerText().toUtf8());
        co_return;
    }
    // Nothing half-unpacked stays behind.
    QDir(staging).removeRecursively();
    if (outcome.kind == UnpackOutcome::Kind::DiskFull)
        throw NotEnoughSpace(staging);
    const QString detail = outcome.kind == UnpackOutcome::Kind::Failed
        ? outcome.message
        : serverProgramName() + QStringLiteral(" is missing from the archive");
    throw core::StateError(QStringLiteral("Runtime extraction failed: ") + detail);
}

bool RuntimeInstaller::laneReady(const core::Lane &lane) const
{
    if (lane.engine.kind != core::EngineKind::LlamaServer)
        return false;
    const auto entry = entryForTag(lane.modelTag);
    if (!entry)
        return false;
    const QFileInfo file(core::expandHome(lane.engine.modelPath));
    return file.isFile() && file.size() == entry->size;
}

QCoro::Task<bool> RuntimeInstaller::needsSetup() const
{
    if (!runtimeReadyNow())
        co_return true;
    // Lengths only: a digest of gigabytes is checked when a setup run downloads.
    for (const core::Lane &lane : m_config.lanes) {
        if (!laneReady(lane))
            co_return true;
    }
    co_return false;
}

QCoro::Task<MissingBytes> RuntimeInstaller::estimateMissing() const
{
    MissingBytes missing;
    for (const core::Lane &lane : m_config.lanes) {
        auto entry = entryForTag(lane.modelTag);
        if (!entry)
            entry = entryForTag(kRequiredFallbackKey);
        if (!entry)
            continue;
        const QFileInfo file(core::expandHome(lane.engine.modelPath));
        // A half-finished download counts in full.
        if (lane.engine.modelPath.isEmpty() || !file.isFile() || file.size() != entry->size)
            missing.modelBytes += entry->size;
    }
    if (!QFileInfo(configuredExecutable()).isFile())
        missing.runtimeBytes = m_runtimeEntry.size;
    co_return missing;
}

} // namespace velkarion::provisioning
