#include "provisioning/model_downloader.h"

#include "provisioning/download_timings.h"
#include "provisioning/errors.h"
#include "provisioning/file_access.h"
#include "provisioning/sha256_file.h"
#include "provisioning/wake.h"

#include "core/errors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace velkarion::provisioning {

namespace {

// What the network may hold for us before it waits for the disk; keeps memory flat.
constexpr qint64 kReadBufferBytes = 2 * 1024 * 1024;

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

qint64 lengthOf(const QString &path)
{
    const std::optional<FileStamp> stamp = fileStamp(path);
    return stamp ? stamp->size : 0;
}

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
    if (m_activeReply)
        m_activeReply->abort();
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
            if (lengthOf(partial) >= entry.size)
                break;
            throwIfCancelled();
            const qint64 offset = lengthOf(partial);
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
            const qint64 newLength = lengthOf(partial);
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
    const QUrl url(entry.url);
    QNetworkAccessManager manager;
    if (isLoopbackHost(url.host()))
        manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // Byte ranges count stored bytes: no transparent decompression.
    request.setRawHeader("Accept-Encoding", "identity");
    if (offset > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + '-');

    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    reply->setReadBufferSize(kReadBufferBytes);
    m_activeReply = reply.get();

    Wake wake;
    QString timeoutText;
    QTimer headerTimer;
    QTimer idleTimer;
    headerTimer.setSingleShot(true);
    idleTimer.setSingleShot(true);
    const auto expire = [&](const QString &text) {
        if (timeoutText.isEmpty())
            timeoutText = text;
        reply->abort();
    };
    connect(&headerTimer, &QTimer::timeout, &wake, [&] {
        expire(QStringLiteral("No response from the download server"));
    });
    connect(&idleTimer, &QTimer::timeout, &wake, [&] {
        expire(QStringLiteral("The download connection timed out"));
    });
    const auto activity = [&idleTimer, &wake, interval = timings.connect] {
        idleTimer.start(interval);
        wake.notify();
    };
    connect(reply.get(), &QNetworkReply::readyRead, &wake, activity);
    connect(reply.get(), &QNetworkReply::metaDataChanged, &wake, activity);
    connect(reply.get(), &QNetworkReply::finished, &wake, &Wake::notify);
    headerTimer.start(timings.headers);
    idleTimer.start(timings.connect);

    std::unique_ptr<PartialFileWriter> writer;
    std::exception_ptr failure;
    try {
        const auto finalStatus = [&reply]() -> std::optional<int> {
            const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!code.isValid() || isRedirect(code.toInt()))
                return std::nullopt;
            return code.toInt();
        };
        while (!finalStatus() && !reply->isFinished())
            co_await wake.wait();
        headerTimer.stop();
        if (m_cancelled)
            throw DownloadCancelled();
        const std::optional<int> status = finalStatus();
        if (!status) {
            throw DownloadError(timeoutText.isEmpty() ? reply->errorString() : timeoutText);
        } else if (*status == 200) {
            const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
            if (declared.isValid() && declared.toLongLong() != entry.size)
                throw DownloadError(QStringLiteral("Unexpected download response (%1 bytes)")
                                        .arg(declared.toLongLong()));
            offset = 0;
        } else if (*status == 206) {
            int count = 0;
            QByteArray range;
            for (const auto &[name, value] : reply->rawHeaderPairs()) {
                if (name.compare("content-range", Qt::CaseInsensitive) == 0) {
                    ++count;
                    range = value;
                }
            }
            const QByteArray start = "bytes " + QByteArray::number(offset) + '-';
            const QByteArray end = '/' + QByteArray::number(entry.size);
            // Qt folds repeated headers into one value joined by commas.
            if (count != 1 || range.contains(',') || !range.startsWith(start)
                || !range.endsWith(end))
                throw DownloadError(QStringLiteral("Invalid download range"));
        } else {
            throw DownloadError(QStringLiteral("Download HTTP %1").arg(*status));
        }

        writer = std::make_unique<PartialFileWriter>(partial, offset > 0, kWriteBytes);
        qint64 unflushed = 0;
        const QString downloading = QStringLiteral("Downloading ") + entry.fileName;
        QElapsedTimer sinceReport;
        bool first = true;
        for (;;) {
            if (m_cancelled)
                throw DownloadCancelled();
            // Small pieces straight to the file: a piece is still in the cache when the kernel
            // copies it, where a large buffer would make every byte cross memory twice more.
            const qint64 available = std::min(reply->bytesAvailable(), kWriteBytes);
            if (available > 0) {
                char *room = writer->reserve(available);
                const qint64 got = reply->read(room, available);
                if (got <= 0) {
                    co_await wake.wait();
                    continue;
                }
                offset += got;
                if (offset > entry.size)
                    throw DownloadError(QStringLiteral("Download exceeds expected size"));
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
                continue;
            }
            if (reply->isFinished())
                break;
            co_await wake.wait();
        }
        if (reply->error() != QNetworkReply::NoError)
            throw DownloadError(timeoutText.isEmpty() ? reply->errorString() : timeoutText);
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
    m_activeReply = nullptr;
    reply->disconnect();
    if (!reply->isFinished())
        reply->abort();
    if (m_cancelled)
        throw DownloadCancelled();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace velkarion::provisioning
