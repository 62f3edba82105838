#include "provisioning/model_downloader.h"

#include "provisioning/download_timings.h"
#include "provisioning/errors.h"
#include "provisioning/file_access.h"
#include "provisioning/http_fetch.h"
#include "provisioning/sha256_file.h"
#include "provisioning/wake.h"

#include "core/errors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace velkarion::provisioning {

namespace {

// What the socket may hold for us before it waits for the disk; keeps memory flat.
constexpr qint64 kReadBufferBytes = 1024 * 1024;
// Redirects followed before an attempt gives up.
constexpr int kMaxRedirects = 50;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct HashResult
{
    std::optional<QString> digest;
    QString error;
    int osError = 0;
};

} // namespace

ModelDownloader::ModelDownloader(QObject *parent)
    : QObject(parent)
    , m_cancelFlag(std::make_shared<std::atomic<bool>>(false))
{
}

ModelDownloader::~ModelDownloader() = default;

void ModelDownloader::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_cancelFlag->store(true);
    Q_EMIT cancelSignal();
    if (m_activeFetch)
        m_activeFetch->abort();
}

void ModelDownloader::throwIfCancelled() const
{
    if (m_cancelled)
        throw DownloadCancelled();
}

QCoro::Task<void> ModelDownloader::waitBeforeRetry(int n)
{
    throwIfCancelled();
    const int exponent = std::clamp(n, 0, 3);
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire a little early; a back-off is never shorter than promised.
    timer.setTimerType(Qt::PreciseTimer);
    Wake wake;
    connect(&timer, &QTimer::timeout, &wake, &Wake::notify);
    connect(this, &ModelDownloader::cancelSignal, &wake, &Wake::notify);
    timer.start(downloadTimings().retryBase * (1 << exponent));
    while (timer.isActive() && !m_cancelled)
        co_await wake.wait();
    timer.stop();
    throwIfCancelled();
}

QCoro::Task<bool> ModelDownloader::verify(QString file, ModelCatalogEntry entry)
{
    const std::optional<FileStamp> stamp = fileStamp(file);
    if (!stamp || stamp->size != entry.size)
        co_return false;
    throwIfCancelled();
    const std::shared_ptr<std::atomic<bool>> stop = m_cancelFlag;
    QFuture<HashResult> future = QtConcurrent::run([file, stop] {
        HashResult result;
        try {
            result.digest = sha256File(file, stop.get());
        } catch (const FileSystemError &error) {
            result.error = error.text();
            result.osError = error.osError();
        }
        return result;
    });
    QFutureWatcher<HashResult> watcher;
    Wake wake;
    connect(&watcher, &QFutureWatcherBase::finished, &wake, &Wake::notify);
    connect(this, &ModelDownloader::cancelSignal, &wake, &Wake::notify);
    watcher.setFuture(future);
    while (!future.isFinished() && !m_cancelled)
        co_await wake.wait();
    // The worker sees the same flag and stops at its next block; its result no longer matters.
    throwIfCancelled();
    const HashResult result = future.result();
    if (!result.error.isEmpty())
        throw FileSystemError(result.error, result.osError);
    co_return result.digest && *result.digest == entry.sha256;
}

QCoro::Task<void> ModelDownloader::download(ModelCatalogEntry entry, QString target,
                                            ProgressFunction progress)
{
    const auto report = [&progress](const QString &status, qint64 received, qint64 total) {
        if (progress)
            progress(status, received, total);
    };
    throwIfCancelled();
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        throw FileSystemError(QStringLiteral("Cannot create folder ") + folder, 0);
    report(QStringLiteral("Verifying ") + entry.fileName, 0, entry.size);

    if (fileStamp(target)) {
        const bool intact = co_await verify(target, entry);
        if (intact)
            co_return;
        throw core::StateError(QStringLiteral("Checksum mismatch: ") + target
                               + QStringLiteral(". Existing file preserved; move it aside and retry."));
    }

    const QString partial = target + QStringLiteral(".partial");
    for (int pass = 0; pass < 2; ++pass) {
        int stalls = 0;
        for (;;) {
            if (partialFileLength(partial) >= entry.size)
                break;
            throwIfCancelled();
            const qint64 offset = partialFileLength(partial);
            std::exception_ptr failure;
            try {
                co_await runAttempt(entry, partial, offset, progress);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                try {
                    std::rethrow_exception(failure);
                } catch (const FileSystemError &error) {
                    if (error.isDiskFull())
                        throw NotEnoughSpace(QFileInfo(partial).absolutePath());
                } catch (...) {
                }
            }
            throwIfCancelled();
            const qint64 newLength = partialFileLength(partial);
            if (newLength > offset) {
                stalls = 0;
            } else if (stalls + 1 >= kStallLimit) {
                if (failure)
                    std::rethrow_exception(failure);
                throw DownloadError(QStringLiteral("Download stalled. Retry to resume."));
            } else {
                ++stalls;
            }
            if (newLength < entry.size) {
                report(QStringLiteral("Retrying ") + entry.fileName, newLength, entry.size);
                co_await waitBeforeRetry(std::max(stalls - 1, 0));
            }
        }

        report(QStringLiteral("Verifying ") + entry.fileName, entry.size, entry.size);
        const bool verified = co_await verify(partial, entry);
        if (verified) {
            throwIfCancelled();
            renameFile(partial, target);
            co_return;
        }
        if (!QFile::remove(partial) && fileStamp(partial))
            throw FileSystemError(QStringLiteral("Cannot delete ") + partial, 0);
    }
    throw core::StateError(QStringLiteral("SHA-256 mismatch after re-download. Please retry."));
}

QCoro::Task<void> ModelDownloader::runAttempt(ModelCatalogEntry entry, QString partial,
                                              qint64 offset, ProgressFunction progress)
{
    const DownloadTimings timings = downloadTimings();
    // Byte ranges count stored bytes: no transparent decompression.
    QList<HttpFetch::Header> headers{{"Accept-Encoding", "identity"}};
    if (offset > 0)
        headers.append({"Range", "bytes=" + QByteArray::number(offset) + '-'});

    Wake wake;
    std::unique_ptr<HttpFetch> fetch;
    QTimer headerTimer;
    QTimer idleTimer;
    headerTimer.setSingleShot(true);
    idleTimer.setSingleShot(true);
    connect(&headerTimer, &QTimer::timeout, &wake, [&] {
        if (fetch)
            fetch->abort(QStringLiteral("No response from the download server"));
    });
    // Restarting a timer for every piece that arrives costs more than a look at a clock.
    QElapsedTimer sinceActivity;
    sinceActivity.start();
    connect(&idleTimer, &QTimer::timeout, &wake, [&] {
        const qint64 left = timings.connect.count() - sinceActivity.elapsed();
        if (left > 0)
            idleTimer.start(int(left));
        else if (fetch)
            fetch->abort(QStringLiteral("The download connection timed out"));
    });
    const auto activity = [&sinceActivity, &wake] {
        sinceActivity.restart();
        wake.notify();
    };
    // One limit for the answer, however many redirects lead to it.
    headerTimer.start(timings.headers);

    std::unique_ptr<PartialFileWriter> writer;
    std::exception_ptr failure;
    try {
        QUrl url(entry.url);
        for (int redirects = 0;; ++redirects) {
            m_activeFetch = nullptr;
            fetch.reset();
            fetch = std::make_unique<HttpFetch>(url, headers, kReadBufferBytes);
            m_activeFetch = fetch.get();
            connect(fetch.get(), &HttpFetch::activity, &wake, activity);
            sinceActivity.restart();
            idleTimer.start(timings.connect);
            while (!fetch->status() && !fetch->isFinished())
                co_await wake.wait();
            if (m_cancelled)
                throw DownloadCancelled();
            if (!fetch->status())
                throw DownloadError(fetch->error().value_or(QString()));
            const QList<QByteArray> location = fetch->headerValues("location");
            if (!isRedirect(*fetch->status()) || location.isEmpty())
                break;
            if (redirects >= kMaxRedirects)
                throw DownloadError(QStringLiteral("Too many redirects"));
            const QUrl next = url.resolved(QUrl::fromEncoded(location.front()));
            // Never from https to plain http, nor to any other scheme.
            const bool allowed = next.scheme() == QLatin1String("https")
                                 || (next.scheme() == QLatin1String("http")
                                     && url.scheme() == QLatin1String("http"));
            if (!allowed || next.host().isEmpty())
                throw DownloadError(QStringLiteral("Insecure redirect"));
            url = next;
        }
        headerTimer.stop();
        const int status = *fetch->status();
        if (status == 200) {
            const std::optional<qint64> declared = fetch->contentLength();
            if (declared && *declared != entry.size)
                throw DownloadError(QStringLiteral("Unexpected download response (%1 bytes)").arg(*declared));
            offset = 0;
        } else if (status == 206) {
            const QList<QByteArray> ranges = fetch->headerValues("content-range");
            const QByteArray start = "bytes " + QByteArray::number(offset) + '-';
            const QByteArray end = '/' + QByteArray::number(entry.size);
            if (ranges.size() != 1 || ranges.front().contains(',') || !ranges.front().startsWith(start)
                || !ranges.front().endsWith(end))
                throw DownloadError(QStringLiteral("Invalid download range"));
        } else {
            throw DownloadError(QStringLiteral("Download HTTP %1").arg(status));
        }

        writer = std::make_unique<PartialFileWriter>(partial, offset > 0, kWriteBytes);
        qint64 unflushed = 0;
        const QString downloading = QStringLiteral("Downloading ") + entry.fileName;
        QElapsedTimer sinceReport;
        bool first = true;
        for (;;) {
            if (m_cancelled)
                throw DownloadCancelled();
            // Small pieces straight from the socket into the file's buffer: a piece is still in
            // the CPU cache when the kernel copies it to the file.
            char *room = writer->reserve(kWriteBytes);
            const qint64 got = fetch->read(room, kWriteBytes);
            if (got <= 0) {
                if (fetch->isFinished())
                    break;
                co_await wake.wait();
                continue;
            }
            if (offset + got > entry.size)
                throw DownloadError(QStringLiteral("Download exceeds expected size"));
            offset += got;
            writer->commit(got);
            unflushed += got;
            if (unflushed >= kFlushBytes) {
                writer->flush();
                unflushed = 0;
            }
            if (progress
                && (first || offset == entry.size
                    || sinceReport.elapsed() >= timings.progressInterval.count())) {
                progress(downloading, offset, entry.size);
                sinceReport.start();
                first = false;
            }
        }
        if (fetch->error())
            throw DownloadError(*fetch->error());
    } catch (...) {
        failure = std::current_exception();
    }

    if (writer) {
        try {
            writer->close();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    m_activeFetch = nullptr;
    fetch.reset();
    if (m_cancelled)
        throw DownloadCancelled();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace velkarion::provisioning
