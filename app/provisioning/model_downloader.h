#pragma once

#include "provisioning/catalog.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace velkarion::provisioning {

class HttpFetch;

// Progress of a download: (status text, received bytes, total bytes). The status text starts
// with "Verifying ", "Downloading " or "Retrying " followed by the file name; it is not localized.
using ProgressFunction = std::function<void(const QString &status, qint64 received, qint64 total)>;

// Bytes written between two flushes of a partial file.
inline constexpr qint64 kFlushBytes = 4 * 1024 * 1024;
// Largest piece taken from the network and handed to the file at once.
inline constexpr qint64 kWriteBytes = 128 * 1024;
// Attempts in a row without a new byte before a download gives up.
inline constexpr int kStallLimit = 5;

// One setup run's downloads: resumable from "<target>.partial" with range requests, retried with
// back-off, proven by SHA-256 before the file is moved to its target. Lives on the UI thread;
// hashing runs on a worker thread. Once cancelled it stays cancelled: make a new one per run.
//
// Failures: DownloadCancelled, NotEnoughSpace (the partial file's folder), DownloadError (HTTP
// level), core::StateError (checksum texts), FileSystemError (other file-system failures).
class ModelDownloader final : public QObject
{
    Q_OBJECT
public:
    explicit ModelDownloader(QObject *parent = nullptr);
    ~ModelDownloader() override;

    // Completes when a verified copy of `entry` is at `target`. An existing target is verified
    // and never changed. `progress` may be empty.
    QCoro::Task<void> download(ModelCatalogEntry entry, QString target, ProgressFunction progress);

    // True when `file` exists with the entry's size and SHA-256. Hashing runs on a worker thread;
    // a cancel ends the wait at once with DownloadCancelled.
    QCoro::Task<bool> verify(QString file, ModelCatalogEntry entry);

    // Returns at once; the running download fails with DownloadCancelled at its next check.
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    void throwIfCancelled() const;

    // Waits retryBase × 2^n (n clamped to 0..3) or until cancel, whichever comes first.
    QCoro::Task<void> waitBeforeRetry(int n);

Q_SIGNALS:
    // Emitted once, by the first cancel().
    void cancelSignal();

private:
    struct Attempt;
    QCoro::Task<void> runAttempt(ModelCatalogEntry entry, QString partial, qint64 offset,
                                 ProgressFunction progress);

    bool m_cancelled = false;
    // Shared with hashing workers, which stop early once it is set.
    std::shared_ptr<std::atomic<bool>> m_cancelFlag;
    // The request in flight, closed by cancel().
    HttpFetch *m_activeFetch = nullptr;
};

} // namespace velkarion::provisioning
