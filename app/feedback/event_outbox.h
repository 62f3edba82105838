#pragma once

#include "core/app_config.h"
#include "core/json.h"
#include "feedback/feedback_settings.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QNetworkReply;
class QTimer;

namespace velkarion::feedback {

// What became of an event, for whoever waits for it.
enum class DeliveryStatus { Sent, Queued, Failed };

// The stored queue of rating and feedback events and its upload to the ingest endpoint.
//
// Every accepted event is a file "<id>.json" in `<data folder>/feedback-queue`, written through
// "<id>.json.tmp", flushed and renamed. Upload passes post the queue in order; an event leaves
// the queue when it was delivered (2xx), refused for good (400, 413, 415, 422), is 30 days old or
// invalid, or when uploads are switched off. Any other answer or a network failure ends the pass
// and schedules the next one, 30 s after the first failure, doubling up to 60 min
// (FeedbackTimings). One per process; lives on the UI thread. `config` (excluded apps, the upload
// setting) is the running configuration and must outlive the outbox.
class EventOutbox final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxEvents = 100;
    static constexpr qsizetype kMaxEventBytes = 262'144;
    static constexpr int kSchemaVersion = 1;

    EventOutbox(QString dataFolderRoot, const core::AppConfig &config, IngestEndpoint endpoint,
                QObject *parent = nullptr);
    ~EventOutbox() override;

    static QString newUlid();
    // The operating system named in every envelope.
    static QString osName();

    bool ready() const { return m_ready; }
    bool usable() const { return m_endpoint.usable(); }
    QString queueFolder() const;

    // Loads the queue folder (deleting broken, expired and invalid files) and starts an upload.
    // Never throws: a failure leaves the outbox not ready or partly loaded.
    void load();
    // True when the event was stored; then an upload starts. `sourceApp` is required for
    // ratings (the application the rated input came from, empty when it was typed).
    QCoro::Task<bool> enqueue(QString kind, QString id, core::Json payload,
                              std::optional<QString> sourceApp);
    // Starts an upload pass unless one is running.
    void flush();
    // The running configuration's upload setting changed: what was under way stops touching
    // the queue; switched off, the queued files are deleted; switched on, an upload starts.
    QCoro::Task<void> applyUploadSetting();
    // A one-shot waiter for an event's status; register it before the event is enqueued.
    void registerWaiter(const QString &id);
    // The waiter's status, or Queued when `timeout` passes first. Removes the waiter.
    QCoro::Task<DeliveryStatus> waitForStatus(QString id, std::chrono::milliseconds timeout);
    void removeWaiter(const QString &id);
    // Completes once every file operation started so far is done. The operations run
    // synchronously on the UI thread in the order they were asked for, so nothing is ever left
    // in between; the quit sequence still awaits this so the order stays stated where it matters.
    QCoro::Task<void> pendingOps();

    // Stores a feedback event and waits up to FeedbackTimings::feedbackWait for its delivery.
    QCoro::Task<DeliveryStatus> submitFeedback(core::Json payload);

    // Event ids in upload order.
    std::vector<QString> queuedIds() const;
    bool uploading() const { return m_uploading; }
    // The delay of the retry scheduled after the last failed pass; none when no retry waits.
    std::optional<std::chrono::milliseconds> scheduledRetry() const;

    // The envelope's JSON text for an event created now, and whether a stored envelope may be
    // uploaded (kind, payload keys and limits, the rating's source application).
    QByteArray envelopeText(const QString &kind, const QString &id, const core::Json &payload) const;
    bool isValidEnvelope(const core::Json &envelope) const;

Q_SIGNALS:
    // A waiter's status became known.
    void statusReached(const QString &id, velkarion::feedback::DeliveryStatus status);
    // An upload pass ended (for tests and diagnostics).
    void passEnded();

private:
    struct Waiter
    {
        std::optional<DeliveryStatus> status;
    };

    QCoro::Task<void> runPass();
    // The response status of one post; nullopt for a network failure or time-out.
    QCoro::Task<std::optional<int>> post(QByteArray body);
    void completeWaiter(const QString &id, DeliveryStatus status);
    void scheduleRetry();
    void removeEventFiles(const QString &id);
    QString eventPath(const QString &id) const;
    QString sourcePath(const QString &id) const;
    bool tooOld(const core::Json &envelope) const;

    QString m_root;
    const core::AppConfig &m_config;
    IngestEndpoint m_endpoint;
    // insertion order is upload order
    std::vector<std::pair<QString, QByteArray>> m_queue;
    std::map<QString, QString> m_ratingSources;
    std::map<QString, Waiter> m_waiters;
    QTimer *m_retryTimer = nullptr;
    std::chrono::milliseconds m_retryDelay{0};
    QPointer<QNetworkReply> m_activeReply;
    bool m_uploading = false;
    bool m_ready = false;
    quint64 m_generation = 0;
    int m_failureCount = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velkarion::feedback

Q_DECLARE_METATYPE(velkarion::feedback::DeliveryStatus)
