#pragma once

#include "desktop/desktop_channel.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

namespace velkarion::test {

// A desktop host for application tests: records every call with its argument, answers each
// method as told (null by default, or held back until the test answers), and sends the calls
// a host sends: `capture`, `close`, `quit`, `error`.
class RecordingDesktopHost final : public desktop::DesktopChannel
{
public:
    struct Call
    {
        QString method;
        QVariant argument;
    };

    void call(const QString &method, const QVariant &argument, core::ReplyFn reply) override
    {
        calls.append({ method, argument });
        if (held.contains(method)) {
            pending.append({ method, std::move(reply) });
            return;
        }
        reply(replies.value(method, core::ChannelReply {}));
    }

    // Answers the oldest held call.
    void answer(const core::ChannelReply &reply)
    {
        auto first = pending.takeFirst();
        first.second(reply);
    }

    void send(const QString &method, const QVariant &argument = QVariantMap())
    {
        if (receiver)
            receiver(method, argument);
    }

    QStringList methods() const
    {
        QStringList names;
        for (const Call &c : calls)
            names << c.method;
        return names;
    }

    QList<Call> calls;
    QMap<QString, core::ChannelReply> replies;
    QStringList held;
    QList<std::pair<QString, core::ReplyFn>> pending;
};

} // namespace velkarion::test
