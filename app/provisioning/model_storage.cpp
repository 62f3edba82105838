/*
 * Keeps model files in folders named after their SHA-256 and works out which file a required model
 * runs from: the stored one, one moved in from the data folder, or a copy used where it lies. The
 * public coroutines pass a job to withLock(), which queues it behind earlier jobs for the same
 * folder and then takes the cross-process file lock; the private "Locked" methods hold the real
 * work and rely on that lock. Start-up adoption points lanes at a path even when no file is there
 * yet, and ensureLaneModels() later fills that path by download. Jobs write into the caller's
 * coroutine frame through pointers. Marker files tie a stored model to a build channel and decide
 * whether removal may delete it.
 */
#include "provisioning/model_storage.h"

#include "provisioning/errors.h"
#include "provisioning/file_access.h"

#include "core/errors.h"
#include "core/expand_home.h"
#include "core/json.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace velkarion::provisioning {

namespace {

const QString kNotLinkRoot = QStringLiteral("Model storage must not be a symbolic link.");
const QString kInvalidLock = QStringLiteral("Invalid model storage lock.");
const QString kContainsLink = QStringLiteral("Model storage contains a symbolic link.");

// Works on the text of the path: "/a/b/../c" becomes "/a/c", while symbolic links stay unresolved.
// withLock() depends on that, as it looks for links in the folders named by the result.
QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// An empty path matches nothing, so a lane without a model path can't be mistaken for the managed
// file.
bool samePath(const QString &a, const QString &b)
{
    return !a.isEmpty() && !b.isEmpty() && cleanAbsolute(a) == cleanAbsolute(b);
}

// mkpath also succeeds when the folder is already there, so repeated calls do no harm.
void makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        throw FileSystemError(QStringLiteral("Cannot create folder ") + path, 0);
}

// Settles when the previous job for the same folder has; resumes its waiter from the event loop.
class JobGate final : public QObject
{
    Q_OBJECT
public:
    void open()
    {
        // The flag is set before the signal is queued: a waiter that arrives later sees it and
        // doesn't suspend, and one already suspended resumes from the event loop, after the
        // finishing job has done its own clean-up.
        m_open = true;
        QMetaObject::invokeMethod(this, &JobGate::opened, Qt::QueuedConnection);
    }
    QCoro::Task<void> waitOpen()
    {
        while (!m_open)
            co_await qCoro(this, &JobGate::opened);
    }

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

// The last job queued per storage folder in this process.
QHash<QString, std::shared_ptr<JobGate>> &jobTails()
{
    // Has no mutex of its own, so it must be used from the UI thread alone.
    static QHash<QString, std::shared_ptr<JobGate>> tails;
    return tails;
}

// Waiting for another process's lock may take long; it must not hold up hashing workers.
QThreadPool &lockWaitPool()
{
    static QThreadPool pool;
    return pool;
}

// Carries the worker's outcome back as plain data. A null lock means failure, with the error text
// and OS code to rethrow on the waiting side.
struct LockResult
{
    std::shared_ptr<FileLock> lock;
    QString error;
    int osError = 0;
};

// The record of a copy used in place; nullopt when the file holds no such object.
struct ExternalRecord
{
    // The numbers stay at -1 when the record lacks them. A size of -1 can't equal a real file's
    // size, so such a record never spares the file its hash check.
    QString path;
    qint64 size = -1;
    qint64 modified = -1;
    qint64 changed = -1;
};

// Gives -1 for a member that is absent or not an integer; text such as "12" counts as not an
// integer.
qint64 integerMember(const core::Json &object, const char *name)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer())
        return -1;
    return it->get<qint64>();
}

// Links are tested first because QFileInfo follows them and would report the size of the target,
// which isn't stored here.
qint64 regularFileLength(const QString &path)
{
    if (isSymbolicLink(path))
        return 0;
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

} // namespace

// The result is empty when neither the variable nor a per-user folder is available.
QString modelHome()
{
    const QString configured = qEnvironmentVariable("VELKARION_MODEL_HOME");
    if (!configured.isEmpty())
        return configured;
    const QString shared = perUserSharedFolder();
    return shared.isEmpty() ? QString() : shared + QStringLiteral("/Models");
}

QString legacyPerUserModelsFolder()
{
    const QString shared = perUserSharedFolder();
    return shared.isEmpty() ? QString() : shared + QStringLiteral("/runtime/models");
}

ModelStorage::ModelStorage(QString root, ModelCatalog catalog, QStringList requiredKeys,
                           QString channel)
    : m_root(std::move(root))
    , m_catalog(std::move(catalog))
    , m_requiredKeys(std::move(requiredKeys))
    , m_channel(std::move(channel))
{
}

// Since the folder is named by checksum, a catalog entry whose checksum changes gets a fresh
// folder and never picks up the old file.
QString ModelStorage::entryFolder(const ModelCatalogEntry &entry) const
{
    return core::joinPath(m_root, entry.sha256);
}

QString ModelStorage::entryFile(const ModelCatalogEntry &entry) const
{
    return core::joinPath(entryFolder(entry), entry.fileName);
}

QString ModelStorage::markerFile(const ModelCatalogEntry &entry, const QString &channel) const
{
    return core::joinPath(entryFolder(entry), QLatin1Char('.') + channel);
}

// The suffix is joined straight to the folder's path, so the record lies beside the entry folder
// and not inside it.
QString ModelStorage::externalRecordFile(const ModelCatalogEntry &entry) const
{
    return entryFolder(entry) + QStringLiteral(".external.json");
}

// Not re-entrant: a job that calls withLock() for the same folder would wait for its own gate,
// which opens after the job ends, and so hang.
QCoro::Task<void> ModelStorage::withLock(std::function<QCoro::Task<void>()> job)
{
    const QString key = cleanAbsolute(m_root);
    // Lookup and insert happen without a suspension in between, so two jobs can't get the same
    // predecessor. With A running, B waits for A's gate and C for B's, which keeps them in order
    // of arrival.
    const std::shared_ptr<JobGate> previous = jobTails().value(key);
    const auto mine = std::make_shared<JobGate>();
    jobTails().insert(key, mine);
    if (previous)
        co_await previous->waitOpen();

    // Failures are stored instead of leaving at once, because the gate below must open on every
    // outcome; otherwise later jobs for this folder would wait forever.
    std::exception_ptr failure;
    try {
        makeFolder(m_root);
        // Checks the root and all its parents: for "/data/models" that is "/data/models", "/data"
        // and "/". The top folder is its own parent, which ends the loop.
        for (QString folder = key;;) {
            if (isSymbolicLink(folder))
                throw core::StateError(kNotLinkRoot);
            const QString parent = QFileInfo(folder).path();
            if (parent == folder)
                break;
            folder = parent;
        }
        const QString lockPath = core::joinPath(m_root, QStringLiteral(".lock"));
        if (isSymbolicLink(lockPath))
            throw core::StateError(kInvalidLock);
        QFuture<LockResult> waiting = QtConcurrent::run(&lockWaitPool(), [lockPath] {
            LockResult result;
            try {
                result.lock = FileLock::acquire(lockPath);
            } catch (const FileSystemError &error) {
                result.error = error.text();
                result.osError = error.osError();
            }
            return result;
        });
        // Held until the end of the enclosing try block, so the whole job, suspensions included,
        // runs while the lock object is alive.
        const LockResult acquired = co_await waiting;
        if (!acquired.lock)
            throw FileSystemError(acquired.error, acquired.osError);
        try {
            co_await job();
        } catch (...) {
            failure = std::current_exception();
        }
    } catch (...) {
        failure = std::current_exception();
    }

    mine->open();
    // Removes the entry only if no later job has queued. If B came while A ran, the tail is B's
    // gate and must stay, or a new job would find no predecessor and start beside B.
    if (jobTails().value(key) == mine)
        jobTails().remove(key);
    if (failure)
        std::rethrow_exception(failure);
}

// Has to run before an entry's files are read, written or deleted. It creates the folder first,
// since the comparison below needs a path that can be resolved.
void ModelStorage::ensureEntrySafe(const ModelCatalogEntry &entry) const
{
    const QString folder = entryFolder(entry);
    makeFolder(folder);
    // Both paths are resolved, so links above the root cancel out and a difference means the entry
    // folder itself leads elsewhere. A path that can't be resolved is refused too.
    const QString resolvedFolder = resolvedPath(folder);
    const QString resolvedRoot = resolvedPath(m_root);
    if (resolvedFolder.isEmpty() || resolvedRoot.isEmpty()
        || QDir::cleanPath(resolvedFolder)
               != QDir::cleanPath(resolvedRoot + QLatin1Char('/') + entry.sha256))
        throw core::StateError(kContainsLink);
    const QString file = entryFile(entry);
    // Covers the files that adoption, download and removal touch, including temporary ones, so
    // that a write or rename doesn't go through a link to a place outside the storage.
    const QStringList checked{file,
                              file + QStringLiteral(".partial"),
                              markerFile(entry, QStringLiteral("dev")),
                              markerFile(entry, QStringLiteral("release")),
                              externalRecordFile(entry),
                              externalRecordFile(entry) + QStringLiteral(".tmp")};
    for (const QString &path : checked) {
        if (isSymbolicLink(path))
            throw core::StateError(kContainsLink);
    }
}

// An unknown tag ends the whole operation, while linkedExternalBytes() merely skips such a lane.
ModelCatalogEntry ModelStorage::entryForTag(const QString &tag) const
{
    const std::optional<ModelCatalogEntry> entry = findEntry(m_catalog, tag);
    if (!entry)
        throw core::StateError(QStringLiteral("Unknown model: ") + tag);
    return *entry;
}

QCoro::Task<core::AppConfig> ModelStorage::adoptRequiredModels(core::AppConfig config,
                                                               QString appHome)
{
    // Points into this coroutine's frame, which lives until co_return, so the job may change
    // config across suspensions. If the job fails, the exception leaves here and the changed copy
    // is dropped.
    core::AppConfig *target = &config;
    std::function<QCoro::Task<void>()> job = [this, target, appHome]() -> QCoro::Task<void> {
        co_await adoptLocked(target, appHome);
    };
    co_await withLock(job);
    co_return config;
}

// Per required model, a stored file wins, then the first candidate that passes verification. With
// neither, the lane still gets the managed path, where ensureLaneModels() will download the file.
QCoro::Task<void> ModelStorage::adoptLocked(core::AppConfig *config, QString appHome)
{
    const QList<core::Lane> lanes = config->lanes;
    QList<core::Lane> newLanes;
    const QString legacyFolder = core::joinPath(appHome, QStringLiteral("runtime/models"));
    for (const QString &key : std::as_const(m_requiredKeys)) {
        const ModelCatalogEntry entry = entryForTag(key);
        QString chosen = entryFile(entry);
        ensureEntrySafe(entry);

        // A file already in place is accepted without hashing here; ensureLaneModels() has it
        // verified through the downloader.
        if (!fileStamp(chosen)) {
            QStringList candidates;
            for (const core::Lane &lane : lanes) {
                const bool isServer = lane.engine.kind == core::EngineKind::LlamaServer;
                // Lanes of another engine kind give an empty path. They may still match by tag,
                // and the empty candidate is dropped further down.
                const QString path = isServer ? lane.engine.modelPath : QString();
                if (lane.modelTag == key
                    || (isServer && QFileInfo(path).fileName() == entry.fileName))
                    candidates.append(core::expandHome(path));
            }
            // Order matters, as the first good candidate is used: configured lanes, then the data
            // folder, the per-user folder, and last the path from the record.
            candidates.append(core::joinPath(legacyFolder, entry.fileName));
            const QString perUserLegacy = legacyPerUserModelsFolder();
            if (!perUserLegacy.isEmpty())
                candidates.append(core::joinPath(perUserLegacy, entry.fileName));

            std::optional<ExternalRecord> record;
            const QString recordPath = externalRecordFile(entry);
            if (QFileInfo::exists(recordPath)) {
                QFile file(recordPath);
                if (!file.open(QIODevice::ReadOnly))
                    throw FileSystemError(QStringLiteral("Cannot read ") + recordPath + QStringLiteral(": ")
                                              + file.errorString(),
                                          0);
                // Text that doesn't decode adds no candidate and isn't an error, unlike a record
                // that can't be opened. A bare string supplies a path without a stamp, so that
                // file is hashed.
                const std::optional<core::Json> value = core::decodeJson(file.readAll());
                if (value && value->is_string()) {
                    candidates.append(core::fromStd(value->get<std::string>()));
                } else if (value && value->is_object() && value->contains("path")
                           && (*value)["path"].is_string()) {
                    ExternalRecord kept;
                    kept.path = core::fromStd((*value)["path"].get<std::string>());
                    kept.size = integerMember(*value, "size");
                    kept.modified = integerMember(*value, "modified");
                    kept.changed = integerMember(*value, "changed");
                    candidates.append(kept.path);
                    record = kept;
                }
            }

            QStringList unique;
            for (const QString &candidate : std::as_const(candidates)) {
                if (!candidate.isEmpty() && !unique.contains(candidate))
                    unique.append(candidate);
            }

            std::optional<QString> accepted;
            FileStamp acceptedStamp;
            for (const QString &candidate : std::as_const(unique)) {
                const std::optional<FileStamp> stamp = fileStamp(candidate);
                if (!stamp)
                    continue;
                // Skips hashing a large file when path, size and both times equal the record. If
                // the record says modified 500 and the file now says 501, the file is hashed in
                // full.
                bool ok = record && samePath(record->path, candidate) && record->size == entry.size
                          && record->modified == stamp->modified && record->changed == stamp->changed
                          && stamp->size == entry.size;
                if (!ok) {
                    ModelDownloader verifier;
                    const QString path = candidate;
                    const ModelCatalogEntry expected = entry;
                    const bool verified = co_await verifier.verify(path, expected);
                    ok = verified;
                }
                if (ok) {
                    accepted = candidate;
                    // This stamp was read before hashing, so comparing it with a later one reveals
                    // a change made meanwhile.
                    acceptedStamp = *stamp;
                    break;
                }
            }

            // A copy directly in the data folder's legacy folder is moved into storage; one found
            // anywhere else stays where it is and gets a record.
            if (accepted && samePath(QFileInfo(*accepted).absolutePath(), legacyFolder)) {
                try {
                    renameFile(*accepted, chosen);
                } catch (const FileSystemError &) {
                    // If the move fails, for instance across file systems, the verified copy is
                    // used from its old place. No record is written, so a later start hashes it
                    // again unless an earlier record still matches.
                    chosen = *accepted;
                }
            } else if (accepted) {
                const std::optional<FileStamp> again = fileStamp(*accepted);
                if (!again || *again != acceptedStamp)
                    throw core::StateError(
                        QStringLiteral("Model changed while it was being verified. Retry."));
                core::Json written = core::Json::object();
                written["path"] = core::toStd(*accepted);
                written["size"] = again->size;
                written["modified"] = again->modified;
                written["changed"] = again->changed;
                // Written under a temporary name and then renamed, so an interrupted write doesn't
                // leave a half-written record under the final name.
                const QString temporary = recordPath + QStringLiteral(".tmp");
                writeFileFlushed(temporary, core::encodeJsonFile(written));
                renameFile(temporary, recordPath);
                chosen = *accepted;
            }
        }

        // Later code tests only whether the marker exists, not its content. It is written even
        // when the model has yet to be downloaded.
        writeFileFlushed(markerFile(entry, m_channel), "1");
        core::Lane lane;
        lane.modelTag = key;
        lane.engine = core::EngineSpec::llamaServer(chosen, core::kDefaultLanePort);
        newLanes.append(lane);
    }
    // Assigned after the loop, so a failure on a later model leaves the lanes as they were, though
    // files already moved and records already written remain.
    config->lanes = newLanes;
}

QCoro::Task<void> ModelStorage::ensureLaneModels(core::AppConfig config,
                                                 ModelDownloader &downloader,
                                                 ProgressFunction progress)
{
    ModelDownloader *used = &downloader;
    std::function<QCoro::Task<void>()> job = [this, config, used,
                                              progress]() -> QCoro::Task<void> {
        co_await ensureLaneModelsLocked(config, *used, progress);
    };
    co_await withLock(job);
}

// Works through the lanes one after another and stops at the first failure; models finished before
// it stay in place.
QCoro::Task<void> ModelStorage::ensureLaneModelsLocked(core::AppConfig config,
                                                       ModelDownloader &downloader,
                                                       ProgressFunction progress)
{
    for (const core::Lane &lane : std::as_const(config.lanes)) {
        const ModelCatalogEntry entry = entryForTag(lane.modelTag);
        const QString path = lane.engine.kind == core::EngineKind::LlamaServer
                                 ? lane.engine.modelPath
                                 : QString();
        const QString managed = entryFile(entry);
        if (samePath(path, managed)) {
            ensureEntrySafe(entry);
            // Called even when the file exists, because the downloader then verifies it. An
            // external copy, by contrast, is checked for presence and not hashed.
            co_await downloader.download(entry, managed, progress);
        } else if (path.isEmpty() || !fileStamp(path)) {
            throw core::StateError(QStringLiteral("External model missing: ") + entry.fileName);
        }
    }
}

QCoro::Task<QList<StoredModelSummary>> ModelStorage::summarize()
{
    QList<StoredModelSummary> rows;
    QList<StoredModelSummary> *target = &rows;
    std::function<QCoro::Task<void>()> job = [this, target]() -> QCoro::Task<void> {
        *target = summarizeLocked();
        co_return;
    };
    co_await withLock(job);
    co_return rows;
}

// Not purely a read: the check on each entry creates its folder if needed. A model with no
// finished file and a partial of 300 bytes is listed with 300; one with neither is left out.
QList<StoredModelSummary> ModelStorage::summarizeLocked() const
{
    QList<StoredModelSummary> rows;
    for (const CatalogItem &item : m_catalog) {
        ensureEntrySafe(item.entry);
        const QString file = entryFile(item.entry);
        const qint64 bytes = regularFileLength(file)
                             + regularFileLength(file + QStringLiteral(".partial"));
        if (bytes < 1)
            continue;
        rows.append({item.entry, bytes,
                     QFileInfo::exists(markerFile(item.entry, QStringLiteral("dev")))});
    }
    return rows;
}

qint64 ModelStorage::linkedExternalBytes(const core::AppConfig &config) const
{
    qint64 total = 0;
    for (const core::Lane &lane : config.lanes) {
        const std::optional<ModelCatalogEntry> entry = findEntry(m_catalog, lane.modelTag);
        if (!entry)
            continue;
        const QString path = lane.engine.kind == core::EngineKind::LlamaServer
                                 ? lane.engine.modelPath
                                 : QString();
        // Files inside the storage are left out, as summarize() already counts them.
        if (path.isEmpty() || samePath(path, entryFile(*entry)))
            continue;
        const QFileInfo info(path);
        if (info.isFile())
            total += info.size();
    }
    return total;
}

// When a deletion fails the caller gets the exception and no total, although earlier files may be
// gone.
QCoro::Task<qint64> ModelStorage::removeModels()
{
    qint64 removed = 0;
    qint64 *target = &removed;
    std::function<QCoro::Task<void>()> job = [this, target]() -> QCoro::Task<void> {
        *target = removeLocked();
        co_return;
    };
    co_await withLock(job);
    co_return removed;
}

qint64 ModelStorage::removeLocked() const
{
    qint64 total = 0;
    for (const CatalogItem &item : m_catalog) {
        ensureEntrySafe(item.entry);
        // This channel's own marker goes before the dev marker is tested. A dev build thus clears
        // its own claim and goes on to delete the files, while a release build that finds a dev
        // marker keeps them. External copies and their records aren't touched.
        const QString marker = markerFile(item.entry, m_channel);
        if (QFileInfo::exists(marker) && !QFile::remove(marker))
            throw FileSystemError(QStringLiteral("Cannot delete ") + marker, 0);
        if (QFileInfo::exists(markerFile(item.entry, QStringLiteral("dev"))))
            continue;
        const QString file = entryFile(item.entry);
        for (const QString &path : {file, file + QStringLiteral(".partial")}) {
            if (isSymbolicLink(path) || !QFileInfo(path).isFile())
                continue;
            // Read before the deletion, since afterwards there is no file to measure.
            const qint64 length = QFileInfo(path).size();
            if (!QFile::remove(path))
                throw FileSystemError(QStringLiteral("Cannot delete ") + path, 0);
            total += length;
        }
    }
    return total;
}

} // namespace velkarion::provisioning

#include "model_storage.moc"
