#pragma once

#include "core/channel_reply.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace velkarion::desktop {

// The transport between the application and the desktop host; values are those of a standard
// message codec (strings, booleans, integers, doubles, lists, string-keyed maps). The host may
// live in this process or in another one; the application cannot tell.
class DesktopChannel
{
public:
    virtual ~DesktopChannel() = default;
    // Sends a call to the host; `reply` is called once, possibly later, on the UI thread.
    virtual void call(const QString &method, const QVariant &argument, core::ReplyFn reply) = 0;
    // Receives every call from the host.
    std::function<void(const QString &method, const QVariant &argument)> receiver;
};

} // namespace velkarion::desktop
