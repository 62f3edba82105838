#include "feedback/event_outbox.h"

#include "core/errors.h"
#include "core/data_folder.h"
#include "core/file_ops.h"
#include "core/ulid.h"
#include "core/version.h"
#include "feedback/feedback_timings.h"
#include "feedback/logging.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace velkarion::feedback {

using core::Json;
using core::toStd;

namespace {

const QString kQueueFolder = QStringLiteral("feedback-queue");
const QString kSourcesFolder = QStringLiteral("rating-sources");

constexpr std::array kEnvelopeKeys{"schema", "kind", "id", "ts", "client_version", "os", "payload"};
constexpr std::array kFeedbackKeys{"text", "reply_email", "logs", "log_source_app"};
constexpr std::array kSurveyKeys{"survey_id", "question_version", "continuation", "reason",
                                 "evidence"};
constexpr int kMaxRatings = 16;
constexpr qsizetype kMaxRatingText = 64;
// Far above any event; a larger file is broken anyway and is not read whole.
constexpr qint64 kMaxReadBytes = 4 * EventOutbox::kMaxEventBytes;

template<size_t N>
bool oneOf(const std::string &key, const std::array<const char *, N> &keys)
{
    return std::any_of(keys.begin(), keys.end(), [&](const char *k) { return key == k; });
}

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// A post's body that can be read only once. The network layer sends a request again after its
// connection closed without an answer, but only when it can read the body again; a post that
// may already have been delivered must wait for the outbox's own next attempt instead.
class OneShotBody final : public QIODevice
{
public:
    OneShotBody(QByteArray body, QObject *parent)
        : QIODevice(parent)
        , m_body(std::move(body))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override
    {
        return m_body.size() - m_read + QIODevice::bytesAvailable();
    }
    bool atEnd() const override { return m_read >= m_body.size() && QIODevice::atEnd(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, m_body.size() - m_read);
        std::memcpy(data, m_body.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_body;
    qint64 m_read = 0;
};

bool isRatingText(const Json &value)
{
    if (!value.is_string())
        return false;
    const qsizetype length = QString::fromStdString(value.get<std::string>()).size();
    return length >= 1 && length <= kMaxRatingText;
}

bool isValidRatings(const Json &payload)
{
    if (payload.size() != 1 || !payload.contains("ratings"))
        return false;
    const Json &ratings = payload["ratings"];
    if (!ratings.is_array() || ratings.empty() || ratings.size() > kMaxRatings)
        return false;
    for (const Json &item : ratings) {
        if (!item.is_object() || item.size() != 3 || !item.contains("rating")
            || !item.contains("model_tag") || !item.contains("prompt_version"))
            return false;
        const Json &rating = item["rating"];
        if (!rating.is_string() || (rating != "up" && rating != "down"))
            return false;
        if (!isRatingText(item["model_tag"]) || !isRatingText(item["prompt_version"]))
            return false;
    }
    return true;
}

std::optional<QString> stringMember(const Json &object, const char *key)
{
    if (!object.is_object() || !object.contains(key))
        return std::nullopt;
    return core::stringValue(object[key]);
}

void removeQuietly(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

} // namespace

EventOutbox::EventOutbox(QString dataFolderRoot, const core::AppConfig &config,
                         IngestEndpoint endpoint, QObject *parent)
    : QObject(parent)
    , m_root(std::move(dataFolderRoot))
    , m_config(config)
    , m_endpoint(std::move(endpoint))
{
    qRegisterMetaType<DeliveryStatus>();
    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, &EventOutbox::flush);
}

EventOutbox::~EventOutbox()
{
    // A post still under way resumes into a finished outbox; it must find out and stop.
    *m_alive = false;
    if (m_activeReply)
        m_activeReply->abort();
}

QString EventOutbox::newUlid() { return core::Ulid::create(); }

QString EventOutbox::osName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

QString EventOutbox::queueFolder() const { return QDir(m_root).filePath(kQueueFolder); }
QString EventOutbox::eventPath(const QString &id) const
{
    return QDir(queueFolder()).filePath(id + QStringLiteral(".json"));
}
QString EventOutbox::sourcePath(const QString &id) const
{
    return QDir(queueFolder()).filePath(kSourcesFolder + QLatin1Char('/') + id);
}

QByteArray EventOutbox::envelopeText(const QString &kind, const QString &id,
                                     const Json &payload) const
{
    Json envelope = Json::object();
    envelope["schema"] = kSchemaVersion;
    envelope["kind"] = toStd(kind);
    envelope["id"] = toStd(id);
    envelope["ts"] = toStd(core::isoUtc(feedbackTimings().now()));
    envelope["client_version"] = core::kAppVersion;
    envelope["os"] = toStd(osName());
    envelope["payload"] = payload;
    return core::encodeJsonCompact(envelope);
}

bool EventOutbox::isValidEnvelope(const Json &envelope) const
{
    if (!envelope.is_object())
        return false;
    const std::optional<QString> kind = stringMember(envelope, "kind");
    if (!kind || !envelope.contains("payload") || !envelope["payload"].is_object())
        return false;
    const Json &payload = envelope["payload"];
    if (*kind == QLatin1String("rating")) {
        if (!isValidRatings(payload))
            return false;
        for (const auto &item : envelope.items()) {
            if (!oneOf(item.key(), kEnvelopeKeys))
                return false;
        }
        const std::optional<QString> id = stringMember(envelope, "id");
        const auto source = id ? m_ratingSources.find(*id) : m_ratingSources.end();
        return source != m_ratingSources.end()
               && !core::isExcludedApp(m_config.excludedApps, source->second);
    }
    const bool feedback = *kind == QLatin1String("feedback");
    if (!feedback && *kind != QLatin1String("survey"))
        return false;
    for (const auto &item : payload.items()) {
        if (feedback ? !oneOf(item.key(), kFeedbackKeys) : !oneOf(item.key(), kSurveyKeys))
            return false;
    }
    const std::optional<QString> logSource = stringMember(payload, "log_source_app");
    return !logSource || !core::isExcludedApp(m_config.excludedApps, *logSource);
}

// Microseconds since the epoch of an ISO 8601 time. The fraction is read digit by digit:
// Qt rounds a fraction beyond milliseconds, which could make an event younger than it is.
static std::optional<std::int64_t> epochMicros(const QString &ts)
{
    static const QRegularExpression fraction(QStringLiteral("\\.([0-9]+)"));
    const auto match = fraction.match(ts);
    QString whole = ts;
    std::int64_t micros = 0;
    if (match.hasMatch()) {
        const QString digits = match.captured(1).left(6).leftJustified(6, QLatin1Char('0'));
        micros = digits.toLongLong();
        whole.remove(match.capturedStart(), match.capturedLength());
    }
    const QDateTime seconds = QDateTime::fromString(whole, Qt::ISODate);
    if (!seconds.isValid())
        return std::nullopt;
    return seconds.toSecsSinceEpoch() * 1'000'000 + micros;
}

bool EventOutbox::tooOld(const Json &envelope) const
{
    const std::optional<QString> ts = stringMember(envelope, "ts");
    const std::optional<std::int64_t> created = ts ? epochMicros(*ts) : std::nullopt;
    // An event whose age cannot be told is treated as expired rather than kept for ever.
    if (!created)
        return true;
    const auto now = feedbackTimings().now().time_since_epoch();
    return now - std::chrono::microseconds(*created) >= feedbackTimings().maxAge;
}

void EventOutbox::load()
{
    try {
        const QString folder = queueFolder();
        if (!QDir().mkpath(folder))
            return;
        removeQuietly(QDir(folder).filePath(QStringLiteral("feedback-salt")));
        m_ready = true;
        // Ids sort by creation time, so name order is the order events were made in.
        const QFileInfoList files = QDir(folder).entryInfoList(
            QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo &file : files) {
            const QString name = file.fileName();
            const QString path = file.filePath();
            QByteArray content;
            bool missing = false;
            QString error;
            // A link is never followed out of the queue: it is as broken as a damaged file.
            const bool read = !file.isSymLink()
                              && core::readRegularFile(path, kMaxReadBytes, &content, &missing, &error);
            std::optional<Json> envelope = read ? core::decodeJson(content) : std::nullopt;
            if (!envelope || !envelope->is_object()) {
                removeQuietly(path);
                continue;
            }
            envelope->erase("machine_hash");
            envelope->erase("machine_id");
            const QByteArray text = core::encodeJsonCompact(*envelope);
            const std::optional<QString> id = stringMember(*envelope, "id");
            const std::optional<QString> ts = stringMember(*envelope, "ts");
            if (!id || !ts || name != *id + QStringLiteral(".json")) {
                removeQuietly(path);
                continue;
            }
            if (stringMember(*envelope, "kind") == QStringLiteral("rating")) {
                QByteArray source;
                bool sourceMissing = false;
                if (core::readRegularFile(sourcePath(*id), 64 * 1024, &source, &sourceMissing, &error))
                    m_ratingSources[*id] = QString::fromUtf8(source);
            }
            const bool keep = !tooOld(*envelope) && text.size() <= kMaxEventBytes
                              && int(m_queue.size()) < kMaxEvents && isValidEnvelope(*envelope);
            if (!keep) {
                removeEventFiles(*id);
                continue;
            }
            if (text != content)
                core::DataFolder::writeFileNow(path, text, core::DataFolder::FileAccess::OwnerOnly);
            m_queue.emplace_back(*id, text);
        }
    } catch (const std::exception &error) {
        qCWarning(lcFeedback) << "loading the event queue stopped:" << error.what();
    }
    flush();
}

void EventOutbox::removeEventFiles(const QString &id)
{
    removeQuietly(eventPath(id));
    removeQuietly(sourcePath(id));
    m_ratingSources.erase(id);
}

QCoro::Task<bool> EventOutbox::enqueue(QString kind, QString id, Json payload,
                                       std::optional<QString> sourceApp)
{
    if (!m_ready)
        co_return false;
    const quint64 generation = m_generation;
    const bool rating = kind == QLatin1String("rating");
    const bool wasQueued = std::any_of(m_queue.begin(), m_queue.end(),
                                       [&](const auto &entry) { return entry.first == id; });
    if (rating && sourceApp)
        m_ratingSources[id] = *sourceApp;
    const QByteArray text = envelopeText(kind, id, payload);
    const std::optional<Json> envelope = core::decodeJson(text);
    const bool knownKind = rating || kind == QLatin1String("feedback")
                           || kind == QLatin1String("survey");
    bool stored = false;
    if (knownKind && core::Ulid::isValid(id) && text.size() <= kMaxEventBytes && envelope
        && isValidEnvelope(*envelope) && generation == m_generation
        && (wasQueued || int(m_queue.size()) < kMaxEvents)) {
        try {
            if (rating) {
                QDir().mkpath(QDir(queueFolder()).filePath(kSourcesFolder));
                core::DataFolder::writeFileNow(sourcePath(id), sourceApp->toUtf8(),
                                               core::DataFolder::FileAccess::OwnerOnly);
            }
            core::DataFolder::writeFileNow(eventPath(id), text,
                                           core::DataFolder::FileAccess::OwnerOnly);
            const auto entry = std::find_if(m_queue.begin(), m_queue.end(),
                                            [&](const auto &e) { return e.first == id; });
            if (entry != m_queue.end())
                entry->second = text;
            else
                m_queue.emplace_back(id, text);
            stored = true;
        } catch (const std::exception &error) {
            qCWarning(lcFeedback) << "an event could not be stored:" << error.what();
        }
    }
    if (!stored && !wasQueued)
        m_ratingSources.erase(id);
    if (stored)
        flush();
    co_return stored;
}

void EventOutbox::flush() { runPass(); }

QCoro::Task<void> EventOutbox::runPass()
{
    if (m_uploading || !m_endpoint.usable())
        co_return;
    const auto alive = m_alive;
    m_uploading = true;
    m_retryTimer->stop();
    bool settingChanged = false;
    while (!m_queue.empty()) {
        const QString id = m_queue.front().first;
        const QByteArray text = m_queue.front().second;
        const quint64 generation = m_generation;
        const std::optional<Json> envelope = core::decodeJson(text);
        std::optional<int> status;
        if (!envelope || tooOld(*envelope) || !isValidEnvelope(*envelope)) {
            status = 400;
        } else {
            const QByteArray body = text;
            status = co_await post(body);
            if (!*alive)
                co_return;
        }
        if (generation != m_generation) {
            settingChanged = true;
            break;
        }
        if (!status)
            break;
        DeliveryStatus outcome = DeliveryStatus::Queued;
        if (*status >= 200 && *status <= 299)
            outcome = DeliveryStatus::Sent;
        else if (*status == 400 || *status == 413 || *status == 415 || *status == 422)
            outcome = DeliveryStatus::Failed;
        completeWaiter(id, outcome);
        if (outcome == DeliveryStatus::Queued)
            break;
        const auto entry = std::find_if(m_queue.begin(), m_queue.end(),
                                        [&](const auto &e) { return e.first == id; });
        // Stored again meanwhile: the newer text is a different event version and goes next.
        if (entry != m_queue.end() && entry->second == text) {
            removeEventFiles(id);
            m_queue.erase(entry);
        }
        m_failureCount = 0;
    }
    m_uploading = false;
    for (auto &[id, waiter] : m_waiters) {
        if (!waiter.status) {
            waiter.status = DeliveryStatus::Queued;
            Q_EMIT statusReached(id, DeliveryStatus::Queued);
        }
    }
    if (!m_queue.empty()) {
        // A pass cut short by a setting change did not fail: the queue goes on at once.
        if (settingChanged)
            QTimer::singleShot(0, this, &EventOutbox::flush);
        else
            scheduleRetry();
    }
    Q_EMIT passEnded();
}

void EventOutbox::scheduleRetry()
{
    const int n = m_failureCount;
    m_failureCount = n + 1;
    const auto &timings = feedbackTimings();
    const std::chrono::milliseconds doubled = timings.retryBase * (qint64(1) << std::min(n, 7));
    m_retryDelay = std::min(doubled, timings.retryMax);
    m_retryTimer->start(m_retryDelay);
}

std::optional<std::chrono::milliseconds> EventOutbox::scheduledRetry() const
{
    if (!m_retryTimer->isActive())
        return std::nullopt;
    return m_retryDelay;
}

QCoro::Task<std::optional<int>> EventOutbox::post(QByteArray body)
{
    const auto alive = m_alive;
    // A client per post, so nothing of one exchange (a half-read answer, a kept connection)
    // reaches the next.
    auto *manager = new QNetworkAccessManager();
    if (isLoopback(m_endpoint.url.host()))
        manager->setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(m_endpoint.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("authorization", "Bearer " + m_endpoint.token.toUtf8());
    request.setRawHeader("content-type", "application/json; charset=utf-8");
    // One post per attempt: the body is neither buffered nor readable twice (see OneShotBody).
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    auto *upload = new OneShotBody(body, manager);
    QNetworkReply *reply = manager->post(request, upload);
    m_activeReply = reply;
    // The answer's body means nothing here; it is read and dropped as it comes.
    connect(reply, &QNetworkReply::readyRead, reply, [reply] { reply->skip(reply->bytesAvailable()); });
    bool finished = reply->isFinished();
    if (!finished) {
        const auto limit = feedbackTimings().post;
        const auto done = co_await qCoro(reply, &QNetworkReply::finished, limit);
        finished = done.has_value();
    }
    std::optional<int> status;
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (finished && code.isValid())
        status = code.toInt();
    else
        qCInfo(lcFeedback) << "an event post failed:" << (finished ? reply->errorString()
                                                                   : QStringLiteral("timed out"));
    disconnect(reply, nullptr, nullptr, nullptr);
    if (!reply->isFinished())
        reply->abort();
    manager->deleteLater();
    if (*alive && m_activeReply == reply)
        m_activeReply = nullptr;
    co_return status;
}

void EventOutbox::completeWaiter(const QString &id, DeliveryStatus status)
{
    const auto waiter = m_waiters.find(id);
    if (waiter == m_waiters.end() || waiter->second.status)
        return;
    waiter->second.status = status;
    Q_EMIT statusReached(id, status);
}

QCoro::Task<void> EventOutbox::applyUploadSetting()
{
    ++m_generation;
    m_retryTimer->stop();
    // Closed from the event loop, not from inside this call, so the pass that owns the post
    // resumes on its own turn and finds the generation changed.
    if (m_activeReply)
        QMetaObject::invokeMethod(m_activeReply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
    if (!m_config.sendFeedback) {
        m_queue.clear();
        const QFileInfoList files =
            QDir(queueFolder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo &file : files)
            QFile::remove(file.filePath());
    } else {
        flush();
    }
    co_return;
}

void EventOutbox::registerWaiter(const QString &id) { m_waiters[id] = Waiter(); }

void EventOutbox::removeWaiter(const QString &id) { m_waiters.erase(id); }

QCoro::Task<DeliveryStatus> EventOutbox::waitForStatus(QString id, std::chrono::milliseconds timeout)
{
    const auto alive = m_alive;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto waiter = m_waiters.find(id);
        if (waiter == m_waiters.end())
            co_return DeliveryStatus::Queued;
        if (waiter->second.status) {
            const DeliveryStatus status = *waiter->second.status;
            m_waiters.erase(waiter);
            co_return status;
        }
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0) {
            m_waiters.erase(waiter);
            co_return DeliveryStatus::Queued;
        }
        co_await qCoro(this, &EventOutbox::statusReached, remaining);
        if (!*alive)
            co_return DeliveryStatus::Queued;
    }
}

QCoro::Task<void> EventOutbox::pendingOps() { co_return; }

QCoro::Task<DeliveryStatus> EventOutbox::submitFeedback(Json payload)
{
    const QString id = newUlid();
    registerWaiter(id);
    const QString kind = QStringLiteral("feedback");
    const std::optional<QString> noSource;
    const bool stored = co_await enqueue(kind, id, payload, noSource);
    if (!stored) {
        removeWaiter(id);
        co_return DeliveryStatus::Failed;
    }
    const auto limit = feedbackTimings().feedbackWait;
    const DeliveryStatus status = co_await waitForStatus(id, limit);
    co_return status;
}

std::vector<QString> EventOutbox::queuedIds() const
{
    std::vector<QString> ids;
    for (const auto &entry : m_queue)
        ids.push_back(entry.first);
    return ids;
}

} // namespace velkarion::feedback
