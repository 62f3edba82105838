#pragma once

#include "engines/system_model_channel.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

namespace velkarion::test {

// A scripted native side of the system-model channels, installed as the process's channel for
// its lifetime. It records every call; replies and events reach the application later, from the
// event loop and in the order they were sent, as across the real boundary.
class FakeSystemModel final : public engines::SystemModelChannel
{
public:
    struct Call
    {
        QString method;
        QVariant argument;
    };

    FakeSystemModel();
    ~FakeSystemModel() override;

    // Events; `requestId` empty means "of the `respond` being answered".
    static QVariantMap text(const QString &text, const QString &requestId = {});
    static QVariantMap event(
        const QString &kind, QVariantMap keys = {}, const QString &requestId = {});

    // The reply to `availability`; available unless changed.
    core::ChannelReply availability
        = core::ChannelReply::success(QVariantMap { { QStringLiteral("state"), QStringLiteral("available") } });
    // The reply to `respond`; a null value unless changed.
    core::ChannelReply respondReply = core::ChannelReply::success();
    // False: `respond` is never answered and nothing follows it.
    bool replyToRespond = true;
    // Sent after the reply to each `respond`.
    QList<QVariantMap> answer;
    // Called after the reply to each `respond`, with its request id, instead of sending `answer`.
    std::function<void(const QString &requestId)> onRespond;

    // Sends one event or a stream error; it arrives from the event loop.
    void send(const QVariantMap &event);
    void sendStreamError(const QString &code, const QString &message);

    QList<Call> calls;
    QList<QVariant> argumentsOf(const QString &method) const;
    // The request ids of the `respond` calls, oldest first.
    QStringList requestIds() const;

    void call(const QString &method, const QVariant &argument, core::ReplyFn reply) override;

private:
    void later(std::function<void()> work);

    QObject m_context;
    engines::SystemModelChannel *m_previous = nullptr;
};

} // namespace velkarion::test
