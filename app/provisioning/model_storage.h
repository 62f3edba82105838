#pragma once

#include "core/app_config.h"
#include "provisioning/catalog.h"
#include "provisioning/model_downloader.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace velkarion::provisioning {

// One row of the storage summary: bytes of the file plus its partial file.
struct StoredModelSummary
{
    ModelCatalogEntry entry;
    qint64 bytes = 0;
    bool usedByDev = false;
};

// The model home: VELKARION_MODEL_HOME when set, else the per-user folder
// (%LOCALAPPDATA%\Velkarion\Models on Windows, $XDG_DATA_HOME/Velkarion/Models on Linux).
QString modelHome();
// Where copies of the model used to be kept outside the data folder:
// <per-user Velkarion folder>/runtime/models.
QString legacyPerUserModelsFolder();

// The content-addressed model folder: <root>/<sha256>/<fileName>, with ".partial" downloads,
// ".release"/".dev" markers, "<sha256>.external.json" records of copies used in place, and the
// cross-process lock file ".lock". Lives on the UI thread.
//
// Every operation that touches the folder runs inside withLock(): one job at a time per folder
// in this process, and across processes an exclusive lock on ".lock" (waited for on a worker
// thread). Failures are core::StateError with the user's text unless said otherwise.
class ModelStorage final
{
public:
    explicit ModelStorage(QString root = modelHome(), ModelCatalog catalog = modelCatalog(),
                          QStringList requiredKeys = requiredModelKeys(),
                          QString channel = buildChannel());

    const QString &root() const { return m_root; }
    const ModelCatalog &catalog() const { return m_catalog; }
    const QStringList &requiredKeys() const { return m_requiredKeys; }
    const QString &channel() const { return m_channel; }

    QString entryFolder(const ModelCatalogEntry &entry) const;
    // <root>/<sha256>/<fileName>
    QString entryFile(const ModelCatalogEntry &entry) const;
    // <root>/<sha256>/.<channel>
    QString markerFile(const ModelCatalogEntry &entry, const QString &channel) const;
    // <root>/<sha256>.external.json
    QString externalRecordFile(const ModelCatalogEntry &entry) const;

    // Runs `job` exclusively and passes on its result or failure.
    QCoro::Task<void> withLock(std::function<QCoro::Task<void>()> job);
    template<typename T>
    QCoro::Task<T> withLock(std::function<QCoro::Task<T>()> job);

    // Creates the entry's folder and refuses symbolic links in and around it. Call inside the lock.
    void ensureEntrySafe(const ModelCatalogEntry &entry) const;

    // Start-up: finds or adopts every required model and returns `config` with its lanes
    // replaced by one llama_server lane per required model. Takes the lock.
    QCoro::Task<core::AppConfig> adoptRequiredModels(core::AppConfig config, QString appHome);

    // Downloads each lane's managed model (or checks its linked copy exists). Takes the lock;
    // `downloader` must outlive the task.
    QCoro::Task<void> ensureLaneModels(core::AppConfig config, ModelDownloader &downloader,
                                       ProgressFunction progress);

    // Catalog entries with at least one byte stored, in catalog order. Takes the lock.
    QCoro::Task<QList<StoredModelSummary>> summarize();

    // Total length of lane model files used from outside the storage. No lock.
    qint64 linkedExternalBytes(const core::AppConfig &config) const;

    // Removes this build's marker and, unless a Dev build still uses the entry, its model and
    // partial files. Returns the bytes deleted. Takes the lock.
    QCoro::Task<qint64> removeModels();

private:
    QCoro::Task<void> adoptLocked(core::AppConfig *config, QString appHome);
    QCoro::Task<void> ensureLaneModelsLocked(core::AppConfig config, ModelDownloader &downloader,
                                             ProgressFunction progress);
    QList<StoredModelSummary> summarizeLocked() const;
    qint64 removeLocked() const;
    ModelCatalogEntry entryForTag(const QString &tag) const;

    QString m_root;
    ModelCatalog m_catalog;
    QStringList m_requiredKeys;
    QString m_channel;
};

template<typename T>
QCoro::Task<T> ModelStorage::withLock(std::function<QCoro::Task<T>()> job)
{
    std::optional<T> result;
    std::function<QCoro::Task<void>()> wrapped = [&job, &result]() -> QCoro::Task<void> {
        T value = co_await job();
        result.emplace(std::move(value));
    };
    co_await withLock(wrapped);
    co_return std::move(*result);
}

} // namespace velkarion::provisioning
