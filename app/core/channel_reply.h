#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include <functional>

namespace velkarion::core {

// The answer to one call on a method channel (the desktop host's or the system model's): a
// value, an error with a short code and an English message, or "no such method".
struct ChannelReply
{
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::Success;
    QVariant value;
    QString code;
    QString message;

    static ChannelReply success(const QVariant &value = {})
    {
        return { Kind::Success, value, {}, {} };
    }
    static ChannelReply error(const QString &code, const QString &message)
    {
        return { Kind::Error, {}, code, message };
    }
    static ChannelReply notImplemented() { return { Kind::NotImplemented, {}, {}, {} }; }
};

// Answers one call; called exactly once, possibly later.
using ReplyFn = std::function<void(const ChannelReply &)>;

// Makes one call through `send`, which hands the call and its ReplyFn to a channel, and finishes
// with the first reply; a second one from a faulty channel is dropped. UI thread only.
QCoro::Task<ChannelReply> awaitReply(std::function<void(ReplyFn reply)> send);

} // namespace velkarion::core
