#include "fake_system_model.h"

namespace velkarion::test {

using core::ChannelReply;

FakeSystemModel::FakeSystemModel()
    : m_previous(engines::installSystemModelChannel(this))
{
}

FakeSystemModel::~FakeSystemModel()
{
    if (engines::installedSystemModelChannel() == this)
        engines::installSystemModelChannel(m_previous);
}

QVariantMap FakeSystemModel::text(const QString &text, const QString &requestId)
{
    return event(QStringLiteral("text"), { { QStringLiteral("text"), text } }, requestId);
}

QVariantMap FakeSystemModel::event(const QString &kind, QVariantMap keys, const QString &requestId)
{
    keys.insert(QStringLiteral("kind"), kind);
    if (!requestId.isEmpty())
        keys.insert(QStringLiteral("request_id"), requestId);
    return keys;
}

void FakeSystemModel::later(std::function<void()> work)
{
    QMetaObject::invokeMethod(&m_context, std::move(work), Qt::QueuedConnection);
}

void FakeSystemModel::send(const QVariantMap &event)
{
    later([this, event] { deliverEvent(event); });
}

void FakeSystemModel::sendStreamError(const QString &code, const QString &message)
{
    later([this, code, message] { deliverStreamError(code, message); });
}

QList<QVariant> FakeSystemModel::argumentsOf(const QString &method) const
{
    QList<QVariant> arguments;
    for (const Call &call : calls)
        if (call.method == method)
            arguments.append(call.argument);
    return arguments;
}

QStringList FakeSystemModel::requestIds() const
{
    QStringList ids;
    for (const QVariant &argument : argumentsOf(QStringLiteral("respond")))
        ids.append(argument.toMap().value(QStringLiteral("request_id")).toString());
    return ids;
}

void FakeSystemModel::call(const QString &method, const QVariant &argument, core::ReplyFn reply)
{
    calls.append({ method, argument });
    ChannelReply answerNow = ChannelReply::notImplemented();
    if (method == QLatin1String("availability"))
        answerNow = availability;
    else if (method == QLatin1String("respond"))
        answerNow = respondReply;
    else if (method == QLatin1String("cancel"))
        answerNow = ChannelReply::success();
    if (method == QLatin1String("respond") && !replyToRespond)
        return;
    later([reply = std::move(reply), answerNow] { reply(answerNow); });
    if (method != QLatin1String("respond") || answerNow.kind != ChannelReply::Kind::Success)
        return;
    const QString requestId = argument.toMap().value(QStringLiteral("request_id")).toString();
    if (onRespond) {
        later([this, requestId] { onRespond(requestId); });
        return;
    }
    for (QVariantMap event : std::as_const(answer)) {
        if (!event.contains(QStringLiteral("request_id")))
            event.insert(QStringLiteral("request_id"), requestId);
        send(event);
    }
}

} // namespace velkarion::test
