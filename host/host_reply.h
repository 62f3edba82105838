#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace velkarion::host {

// The host's answer to one call of the application: a value, an error with a short code and an
// English message, or "no such method".
struct HostReply
{
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::Success;
    QVariant value;
    QString code;
    QString message;

    static HostReply success(const QVariant &value = {}) { return { Kind::Success, value, {}, {} }; }
    static HostReply error(const QString &code, const QString &message)
    {
        return { Kind::Error, {}, code, message };
    }
    static HostReply notImplemented() { return { Kind::NotImplemented, {}, {}, {} }; }
};

// Answers one call; called exactly once, possibly later.
using ReplyFn = std::function<void(const HostReply &)>;

} // namespace velkarion::host
