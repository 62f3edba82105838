#include "engines/system_model_engine.h"

#include "core/latch.h"
#include "engines/engine_timings.h"
#include "engines/system_model_channel.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <chrono>
#include <memory>

namespace velkarion::engines {

namespace {

void sendCall(const QString &method, const QVariant &argument, core::ReplyFn onReply)
{
    SystemModelChannel *channel = installedSystemModelChannel();
    if (!channel) {
        onReply(core::ChannelReply::notImplemented());
        return;
    }
    channel->call(method, argument, std::move(onReply));
}

QCoro::Task<core::ChannelReply> callChannel(QString method, QVariant argument)
{
    const std::function<void(core::ReplyFn)> call = [method, argument](core::ReplyFn reply) {
        sendCall(method, argument, std::move(reply));
    };
    const core::ChannelReply reply = co_await core::awaitReply(call);
    co_return reply;
}

// What a failed call says to the user.
QString failureText(const core::ChannelReply &reply)
{
    if (reply.kind == core::ChannelReply::Kind::NotImplemented)
        return QString::fromLatin1(kNoSystemModelBridge);
    if (!reply.message.isEmpty())
        return reply.message;
    return reply.code.isEmpty() ? QString::fromLatin1(kSystemModelError) : reply.code;
}

// The native side may have nothing to stop, or no handler at all: the outcome is not awaited.
void sendCancel(const QString &requestId)
{
    const QVariantMap argument { { QStringLiteral("request_id"), requestId } };
    sendCall(QStringLiteral("cancel"), argument, [](const core::ChannelReply &) {});
}

QString stringOr(const QVariantMap &map, const QString &key, const QString &fallback)
{
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

// The state of one completion, shared by its coroutine, its event subscription, its cancel
// callback and the reply of its `respond` call.
struct Completion
{
    QString requestId;
    QElapsedTimer watch;
    TextCallback onText;
    GenerationResult result;
    QString accumulated;
    // Completed by done, refused, an error, a cancel or the time limit; events after it are
    // ignored.
    core::Latch signal;
    std::optional<QString> failure;

    void complete(std::optional<QString> error = std::nullopt)
    {
        if (signal.isOpen())
            return;
        failure = std::move(error);
        signal.open();
    }

    void handle(const QVariantMap &event)
    {
        if (signal.isOpen())
            return;
        const QString kind = stringOr(event, QStringLiteral("kind"), QString());
        if (kind == QLatin1String("text")) {
            const QString text = stringOr(event, QStringLiteral("text"), QString());
            QString fragment;
            // Some platforms send the whole answer so far each time, others only the new part.
            if (text.startsWith(accumulated)) {
                fragment = text.mid(accumulated.size());
                accumulated = text;
            } else {
                fragment = text;
                accumulated += text;
            }
            if (fragment.isEmpty())
                return;
            if (!result.firstTokenMs)
                result.firstTokenMs = watch.elapsed();
            result.text = accumulated;
            if (onText)
                onText(fragment);
        } else if (kind == QLatin1String("done")) {
            result.text = accumulated;
            const QString reason
                = stringOr(event, QStringLiteral("finish_reason"), QStringLiteral("stop"));
            result.finishReason = reason;
            const QVariant truncated = event.value(QStringLiteral("truncated"));
            result.truncated = reason == QLatin1String("length")
                || (truncated.typeId() == QMetaType::Bool && truncated.toBool());
            complete();
        } else if (kind == QLatin1String("refused")) {
            result.text.clear();
            result.refused = true;
            result.refusalReason
                = stringOr(event, QStringLiteral("reason"), QStringLiteral("refused"));
            result.finishReason = QStringLiteral("refused");
            complete();
        } else if (kind == QLatin1String("error")) {
            complete(
                stringOr(event, QStringLiteral("error"), QString::fromLatin1(kSystemModelError)));
        }
    }
};

} // namespace

QString SystemModelEngine::makeRequestId()
{
    QString id;
    id.reserve(16);
    QRandomGenerator *random = QRandomGenerator::global();
    for (int i = 0; i < 8; ++i)
        id += QStringLiteral("%1").arg(random->bounded(256), 2, 16, QLatin1Char('0'));
    return id;
}

QCoro::Task<GenerationResult> SystemModelEngine::complete(
    ChatPrompt prompt, CancelToken token, TextCallback onText)
{
    auto state = std::make_shared<Completion>();
    state->watch.start();
    state->requestId = makeRequestId();
    state->onText = std::move(onText);
    const QString requestId = state->requestId;

    SystemModelEvents::Subscription subscription = SystemModelEvents::shared().subscribe(
        requestId, [state](const QVariantMap &event) { state->handle(event); },
        [state](const QString &error) { state->complete(error); });
    const CancelToken::CallbackId cancelCallback = token.onCancel([state, requestId] {
        sendCancel(requestId);
        state->complete(QString::fromLatin1(kCancelledError));
    });

    std::optional<QString> failure;
    if (!token.isCancelled()) {
        const QVariantMap request {
            { QStringLiteral("request_id"), requestId },
            { QStringLiteral("instructions"), prompt.system },
            { QStringLiteral("prompt"), prompt.user },
            { QStringLiteral("greedy"), true },
            { QStringLiteral("max_tokens"), m_maxTokens },
        };
        // The reply only matters when it is an error; the answer itself comes as events. The
        // time limit runs from here, so a native side that never replies cannot hold the lane.
        sendCall(QStringLiteral("respond"), request, [state](const core::ChannelReply &reply) {
            if (reply.kind != core::ChannelReply::Kind::Success)
                state->complete(failureText(reply));
        });
        const std::chrono::milliseconds limit = engineTimings().systemModel;
        const bool inTime = co_await state->signal.wait(limit);
        if (!inTime) {
            sendCancel(requestId);
            state->complete(QString::fromLatin1(kCancelledError));
            failure = QString::fromLatin1(kSystemModelTimedOut);
        } else if (state->failure) {
            failure = state->failure;
        } else if (!state->result.refused && state->result.text.trimmed().isEmpty()) {
            failure = QString::fromLatin1(kEmptyResponse);
        }
    }

    GenerationResult result = state->result;
    if (token.isCancelled())
        result.error = QString::fromLatin1(kCancelledError);
    else if (failure)
        result.error = failure;
    token.removeCallback(cancelCallback);
    subscription.reset();
    result.totalMs = state->watch.elapsed();
    co_return result;
}

QCoro::Task<EngineAvailability> SystemModelEngine::checkAvailability()
{
    const QString method = QStringLiteral("availability");
    const QVariant none;
    const core::ChannelReply reply = co_await callChannel(method, none);
    const QString notSupported = QStringLiteral("not_supported");
    switch (reply.kind) {
    case core::ChannelReply::Kind::NotImplemented:
        co_return EngineAvailability::unavailable(
            notSupported, QString::fromLatin1(kNoSystemModelBridge));
    case core::ChannelReply::Kind::Error:
        // Engines do not throw: the supervisor shows this as the lane's status.
        co_return EngineAvailability::unavailable(
            reply.code.isEmpty() ? QStringLiteral("error") : reply.code,
            reply.message.isEmpty() ? std::nullopt : std::optional<QString>(reply.message));
    case core::ChannelReply::Kind::Success:
        break;
    }
    if (reply.value.typeId() != QMetaType::QVariantMap)
        co_return EngineAvailability::unavailable(notSupported);
    const QVariantMap map = reply.value.toMap();
    if (stringOr(map, QStringLiteral("state"), QString()) == QLatin1String("available"))
        co_return EngineAvailability::available();
    const QVariant detail = map.value(QStringLiteral("detail"));
    co_return EngineAvailability::unavailable(stringOr(map, QStringLiteral("reason"), notSupported),
        detail.typeId() == QMetaType::QString ? std::optional<QString>(detail.toString())
                                              : std::nullopt);
}

} // namespace velkarion::engines
