#pragma once

#include "core/app_config.h"
#include "provisioning/catalog.h"
#include "provisioning/model_downloader.h"

#include <QCoroTask>
#include <QString>

#include <utility>

namespace velkarion::provisioning {

class ModelStorage;

// What is still to be downloaded before the app can run, in bytes.
struct MissingBytes
{
    qint64 modelBytes = 0;
    qint64 runtimeBytes = 0;
    bool operator==(const MissingBytes &) const = default;
};

// The llama-server runtime under <appHome>/runtime and the first-run installation of lane models
// and runtime; also the start-up question whether setup is needed. One per start-up; lives on the
// UI thread (unpacking runs on a worker).
//
// On disk, in the order an installation passes through them:
//   nothing -> "<archive>.partial" (download interrupted) -> archive, no marker
//   -> "llama-b10621-vulkan.partial" (unpacking; removed by the next try)
//   -> install folder and marker (ready). The archive stays for a later reinstallation.
class RuntimeInstaller final
{
public:
    static constexpr char kStatusInstalling[] = "Installing llama-server";
    static constexpr char kMarkerName[] = "installed-b10621-e4b";
    static constexpr char kInstallFolderName[] = "llama-b10621-vulkan";
    // The top folder of the Linux release archive; its files move up into the install folder.
    static constexpr char kLinuxArchiveTopFolder[] = "llama-b10621/";

    // `config` is the running configuration after adoption; `storage` must outlive the installer.
    RuntimeInstaller(ModelStorage &storage, QString appHome, core::AppConfig config,
                     ModelCatalogEntry runtimeEntry = runtimeArchiveEntry());

    QString runtimeFolder() const;
    QString installFolder() const;
    QString stagingFolder() const;
    QString managedExecutable() const;
    QString archivePath() const;
    QString markerPath() const;
    // The configured `llama_server` as the supervisor resolves it (`bundled`, a leading `~`).
    QString configuredExecutable() const;
    const core::AppConfig &config() const { return m_config; }
    const ModelStorage &storage() const { return m_storage; }
    const ModelCatalogEntry &runtimeEntry() const { return m_runtimeEntry; }

    // The configured program exists and is either the user's own or a complete installation of
    // this release.
    QCoro::Task<bool> isRuntimeReady() const;
    // Lane models (through the storage), then the runtime. Failures: those of the downloads
    // (DownloadCancelled, NotEnoughSpace, DownloadError, …), NotEnoughSpace for the staging folder
    // when unpacking fills the disk, core::StateError with the user's text otherwise.
    QCoro::Task<void> install(ModelDownloader &downloader, ProgressFunction progress);

    // Whether the setup screen must run: judged from file lengths only, never by hashing.
    QCoro::Task<bool> needsSetup() const;
    QCoro::Task<MissingBytes> estimateMissing() const;

private:
    bool runtimeReadyNow() const;
    bool laneReady(const core::Lane &lane) const;
    std::optional<ModelCatalogEntry> entryForTag(const QString &tag) const;
    QString markerText() const;

    ModelStorage &m_storage;
    QString m_appHome;
    core::AppConfig m_config;
    ModelCatalogEntry m_runtimeEntry;
};

// The server program a `llama_server` value names: `bundled` is the release folder two levels
// above this program; anything else with a leading `~` expanded.
QString resolveServerExecutable(const QString &configured);

// The file name of the server program on this platform.
QString serverProgramName();

} // namespace velkarion::provisioning
