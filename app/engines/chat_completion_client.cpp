#include "engines/chat_completion_client.h"

#include "engines/engine_timings.h"
#include "engines/event_stream.h"
#include "engines/http_exchange.h"
#include "engines/http_get.h"
#include "engines/system_model_engine.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <cctype>
#include <limits>
#include <QTimer>
#include <QUrl>

namespace velkarion::engines {

using core::Json;

namespace {

constexpr qsizetype kErrorBodyLimit = 8192;

QString detailText(const Json &detail)
{
    if (detail.is_string())
        return core::fromStd(detail.get<std::string>());
    if (detail.is_null())
        return QString();
    return QString::fromUtf8(core::encodeJsonCompact(detail));
}

struct DeleteLater
{
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};

// A failure inside the stream; its text becomes the result's error.
struct StreamFailure
{
    QString text;
};

// One HTTP exchange of complete(). Lives on the UI thread; reports the end through done(),
// always from the event loop so the awaiting coroutine never resumes inside a reply's signal.
class StreamCall final : public QObject
{
    Q_OBJECT
public:
    StreamCall(const ChatCompletionClient &client, QByteArray body, CancelToken token,
               TextCallback onText, GenerationResult &result, const QElapsedTimer &watch)
        : m_client(client)
        , m_body(std::move(body))
        , m_token(std::move(token))
        , m_onText(std::move(onText))
        , m_result(result)
        , m_watch(watch)
    {
    }

    ~StreamCall() override
    {
        m_token.removeCallback(m_cancelId);
        if (m_exchange) {
            m_exchange->disconnect(this);
            m_exchange->abort();
        }
    }

    bool isDone() const { return m_done; }

    void start()
    {
        const EngineTimings &timings = engineTimings();
        const QUrl url(m_client.chatUrl());

        m_overall.setSingleShot(true);
        m_overall.setTimerType(Qt::PreciseTimer);
        m_idle.setTimerType(Qt::PreciseTimer);
        connect(&m_overall, &QTimer::timeout, this, &StreamCall::timeOut);
        m_overall.start(timings.overall);
        m_cancelId = m_token.onCancel([this] { closeClient(); });
        m_idle.setSingleShot(true);
        connect(&m_idle, &QTimer::timeout, this, &StreamCall::idleCheck);
        // Until the headers arrive the idle limit is also the connection limit.
        m_idleLimit = std::max(timings.idle, timings.connect);
        m_progress.start();
        m_idle.start(m_idleLimit);

        if (m_token.isCancelled())
            return finish();

        QList<HttpExchange::Header> headers{{"content-type", "application/json; charset=utf-8"},
                                            // A compressed event stream reaches us in the
                                            // compressor's blocks, not as the model writes it.
                                            {"Accept-Encoding", "identity"}};
        if (!m_client.apiKey().isEmpty())
            headers.append({"Authorization", "Bearer " + m_client.apiKey().toUtf8()});
        m_exchange.reset(HttpExchange::post(url, headers, m_body).release());
        connect(m_exchange.get(), &HttpExchange::headersReceived, this, &StreamCall::onHeaders);
        connect(m_exchange.get(), &HttpExchange::bytesReady, this, &StreamCall::onReadyRead);
        connect(m_exchange.get(), &HttpExchange::finished, this, &StreamCall::onFinished);
    }

Q_SIGNALS:
    void done();

private:
    enum class Phase { Headers, Stream, ErrorBody };

    void closeClient()
    {
        m_closing = true;
        if (m_exchange && !m_exchange->isFinished())
            m_exchange->abort();
        else
            finish();
    }

    // Re-arming a timer for every line costs more than reading the line; the timer instead
    // checks, when it fires, whether there was progress since, and waits the rest.
    void progress() { m_progress.restart(); }

    void idleCheck()
    {
        const auto quiet = std::chrono::milliseconds(m_progress.elapsed());
        if (quiet < m_idleLimit)
            m_idle.start(m_idleLimit - quiet);
        else
            timeOut();
    }

    void timeOut()
    {
        m_timedOut = true;
        closeClient();
    }

    bool headersKnown()
    {
        if (m_phase != Phase::Headers)
            return true;
        const std::optional<int> status = m_exchange->status();
        if (!status)
            return false;
        m_status = *status;
        m_phase = m_status == 200 ? Phase::Stream : Phase::ErrorBody;
        m_idleLimit = engineTimings().idle;
        progress();
        return true;
    }

    void onHeaders()
    {
        if (!m_done)
            headersKnown();
    }

    void onReadyRead()
    {
        if (m_done || m_closing || !headersKnown())
            return;
        if (m_phase == Phase::ErrorBody) {
            m_buffer += m_exchange->read(kErrorBodyLimit - m_buffer.size());
            if (m_buffer.size() >= kErrorBodyLimit)
                failWithErrorBody();
            return;
        }
        const QByteArray bytes = m_exchange->read(std::numeric_limits<qint64>::max());
        const bool withinLimit = m_lines.feed(bytes, [this](QByteArrayView line) {
            handleLine(line);
            return !m_done;
        });
        if (!withinLimit && !m_done) {
            m_failure = EventLineReader::tooLongText();
            finishAndClose();
        }
    }

    void onFinished()
    {
        if (m_done)
            return;
        if (!headersKnown() || m_closing) {
            m_failure = m_exchange->error().value_or(QStringLiteral("No response"));
            return finish();
        }
        if (m_phase == Phase::ErrorBody) {
            m_buffer += m_exchange->read(kErrorBodyLimit - m_buffer.size());
            return failWithErrorBody();
        }
        onReadyRead();
        if (m_done)
            return;
        if (const std::optional<QString> error = m_exchange->error()) {
            m_failure = *error;
            return finish();
        }
        if (const QByteArray rest = m_lines.takeRest(); !rest.isEmpty())
            handleLine(rest);
        if (!m_done)
            endOfStream();
    }

    void failWithErrorBody()
    {
        m_failure = httpErrorText(m_status, errorBodyDetail(m_buffer.left(kErrorBodyLimit)));
        finishAndClose();
    }

    // Ends the call with what is known now; closing the connection must not change the outcome.
    void finishAndClose()
    {
        finish();
        if (m_exchange && !m_exchange->isFinished())
            m_exchange->abort();
    }

    void handleLine(QByteArrayView line)
    {
        progress();
        try {
            if (m_token.isCancelled())
                throw StreamFailure{QStringLiteral("cancelled")};
            processLine(line);
        } catch (const StreamFailure &failure) {
            m_failure = failure.text;
            finishAndClose();
        }
    }

    void processLine(QByteArrayView line)
    {
        const StreamEvent event = readEventLine(line);
        if (event.malformed)
            throw StreamFailure{*event.malformed};
        if (event.error)
            throw StreamFailure{httpErrorText(std::nullopt, *event.error)};
        if (event.done) {
            m_sawDone = true;
            endOfStream();
            return;
        }
        if (event.finishReason)
            m_result.finishReason = event.finishReason;
        if (event.fragment.isEmpty())
            return;
        if (!m_result.firstTokenMs)
            m_result.firstTokenMs = m_watch.elapsed();
        m_result.text += event.fragment;
        if (m_onText)
            m_onText(event.fragment);
    }

    void endOfStream()
    {
        const bool hasText = !m_result.text.trimmed().isEmpty();
        if (m_result.finishReason == QLatin1String("length") && hasText) {
            m_result.truncated = true;
        } else if (!m_sawDone || m_result.finishReason != QLatin1String("stop")) {
            m_failure = QStringLiteral("incomplete response (%1)")
                            .arg(m_result.finishReason.value_or(QStringLiteral("missing finish reason")));
        } else if (!hasText) {
            m_failure = QStringLiteral("empty response");
        }
        finishAndClose();
    }

    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        m_idle.stop();
        m_overall.stop();
        m_token.removeCallback(std::exchange(m_cancelId, 0));
        if (m_token.isCancelled())
            m_result.error = QString::fromLatin1(kCancelledError);
        else if (m_timedOut)
            m_result.error = QString::fromLatin1(kTimeoutError);
        else if (m_failure)
            m_result.error = *m_failure;
        QMetaObject::invokeMethod(this, &StreamCall::done, Qt::QueuedConnection);
    }

    const ChatCompletionClient &m_client;
    QByteArray m_body;
    CancelToken m_token;
    TextCallback m_onText;
    GenerationResult &m_result;
    const QElapsedTimer &m_watch;

    std::unique_ptr<HttpExchange, DeleteLater> m_exchange;
    QTimer m_idle;
    QElapsedTimer m_progress;
    std::chrono::milliseconds m_idleLimit{0};
    QTimer m_overall;
    CancelToken::CallbackId m_cancelId = 0;
    Phase m_phase = Phase::Headers;
    int m_status = 0;
    QByteArray m_buffer; // the start of an error body
    EventLineReader m_lines;
    bool m_sawDone = false;
    bool m_timedOut = false;
    bool m_done = false;
    bool m_closing = false;
    std::optional<QString> m_failure;
};

} // namespace

QString httpErrorText(std::optional<int> status, const Json &detail)
{
    Json shown = detail;
    if (detail.is_object()) {
        if (const auto type = detail.find("type"); type != detail.end() && *type == "exceed_context_size_error")
            return QString::fromLatin1(kTooLongError);
        if (const auto message = detail.find("message"); message != detail.end() && !message->is_null())
            shown = *message;
    }
    const QString text = detailText(shown);
    if (!status)
        return text;
    QString message = QStringLiteral("HTTP %1").arg(*status);
    if (!text.isEmpty())
        message += QStringLiteral(": ") + text;
    return message;
}

Json errorBodyDetail(const QByteArray &body)
{
    const QString text = QString::fromUtf8(body).trimmed();
    if (const std::optional<Json> value = core::decodeJson(text.toUtf8())) {
        if (value->is_object()) {
            if (const auto error = value->find("error"); error != value->end() && !error->is_null())
                return *error;
        }
        return *value;
    }
    return core::toStd(text);
}

ChatCompletionClient::ChatCompletionClient(QString chatUrl, QString probeUrl, QString model,
                                           QString apiKey, bool localServer, qint64 maxTokens)
    : m_chatUrl(std::move(chatUrl))
    , m_probeUrl(std::move(probeUrl))
    , m_model(std::move(model))
    , m_apiKey(std::move(apiKey))
    , m_localServer(localServer)
    , m_maxTokens(maxTokens)
{
}

Json ChatCompletionClient::requestBody(const ChatPrompt &prompt) const
{
    Json body = Json::object();
    if (!m_model.isEmpty())
        body["model"] = core::toStd(m_model);
    body["messages"] = Json::array({Json{{"role", "system"}, {"content", core::toStd(prompt.system)}},
                                    Json{{"role", "user"}, {"content", core::toStd(prompt.user)}}});
    body["stream"] = true;
    body["temperature"] = 0;
    if (m_localServer)
        body["top_k"] = 1;
    body["seed"] = 1234;
    body["max_tokens"] = m_maxTokens;
    if (m_localServer)
        body["timings_per_token"] = true;
    return body;
}

QCoro::Task<GenerationResult> ChatCompletionClient::complete(ChatPrompt prompt, CancelToken token,
                                                             TextCallback onText)
{
    GenerationResult result;
    QElapsedTimer watch;
    watch.start();
    {
        StreamCall call(*this, core::encodeJsonCompact(requestBody(prompt)), token,
                        std::move(onText), result, watch);
        call.start();
        co_await qCoro(&call, &StreamCall::done);
    }
    result.totalMs = watch.elapsed();
    co_return result;
}

QCoro::Task<EngineAvailability> ChatCompletionClient::checkAvailability()
{
    bool reachable = false;
    if (m_localServer)
        reachable = co_await checkHealth(m_probeUrl);
    else
        reachable = co_await probeAuthorized(m_probeUrl, m_apiKey);
    if (reachable)
        co_return EngineAvailability::available();
    co_return EngineAvailability::unavailable(QStringLiteral("unreachable"), m_probeUrl);
}

std::unique_ptr<Engine> clientFor(const core::Lane &lane, const core::AppConfig &config,
                                  const QString &serverKey)
{
    const core::EngineSpec &engine = lane.engine;
    switch (engine.kind) {
    case core::EngineKind::LlamaServer: {
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(engine.port);
        return std::make_unique<ChatCompletionClient>(base + QStringLiteral("/v1/chat/completions"),
                                                      base + QStringLiteral("/health"), QString(),
                                                      serverKey, true, config.maxTokens);
    }
    case core::EngineKind::OpenAiCompatible: {
        QString key;
        if (engine.apiKeyEnv)
            key = qEnvironmentVariable(engine.apiKeyEnv->toLocal8Bit().constData());
        return std::make_unique<ChatCompletionClient>(engine.baseUrl + QStringLiteral("/chat/completions"),
                                                      engine.baseUrl + QStringLiteral("/models"),
                                                      engine.model, key, false, config.maxTokens);
    }
    case core::EngineKind::System:
        break;
    }
    return std::make_unique<SystemModelEngine>(config.maxTokens);
}

} // namespace velkarion::engines

#include "chat_completion_client.moc"
