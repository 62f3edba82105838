#pragma once

#include "core/channel_reply.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QtGlobal>

#include <functional>
#include <map>

namespace velkarion::engines {

// The transport to the platform's own language model: a method channel for calls
// (`availability`, `respond`, `cancel`) and an event channel for the streamed answers. Values are
// those of a standard message codec (strings, booleans, integers, doubles, lists, string-keyed
// maps). The host installs one per process at start-up; a platform without a system model
// installs a channel without a native handler, or none at all, and every call is answered
// NotImplemented. Lives on the UI thread.
class SystemModelChannel
{
public:
    virtual ~SystemModelChannel();
    // Sends a call; `reply` is called once, later, on the UI thread. NotImplemented: no native
    // handler for this call.
    virtual void call(const QString &method, const QVariant &argument, core::ReplyFn reply) = 0;

protected:
    // The implementation's way in for the event channel (UI thread only): one event of the
    // native side, or an error on the stream. Ignored unless this channel is the installed one.
    void deliverEvent(const QVariant &event);
    void deliverStreamError(const QString &code, const QString &message);
};

// Makes `channel` the process's system-model channel (nullptr: none) and returns the previous
// one. The channel must stay alive while installed; its destructor uninstalls it.
SystemModelChannel *installSystemModelChannel(SystemModelChannel *channel);
SystemModelChannel *installedSystemModelChannel();

// The event channel as the application listens to it: one stream per process, created on first
// use and shared by every completion, each of which sees only the events of its request id.
// UI thread only.
class SystemModelEvents final
{
public:
    using EventFn = std::function<void(const QVariantMap &event)>;
    using ErrorFn = std::function<void(const QString &error)>;

    // Ends its subscription when destroyed.
    class Subscription final
    {
    public:
        Subscription() = default;
        explicit Subscription(quint64 id)
            : m_id(id)
        {
        }
        Subscription(Subscription &&other) noexcept;
        Subscription &operator=(Subscription &&other) noexcept;
        Subscription(const Subscription &) = delete;
        Subscription &operator=(const Subscription &) = delete;
        ~Subscription() { reset(); }
        void reset();

    private:
        quint64 m_id = 0;
    };

    static SystemModelEvents &shared();

    // `onEvent` receives the events (string-keyed maps) whose `request_id` is `requestId`;
    // `onError` receives every error on the stream.
    [[nodiscard]] Subscription subscribe(
        const QString &requestId, EventFn onEvent, ErrorFn onError);

private:
    friend class SystemModelChannel;
    SystemModelEvents() = default;
    void deliver(const QVariant &event);
    void fail(const QString &error);
    void unsubscribe(quint64 id);

    struct Subscriber
    {
        QString requestId;
        EventFn onEvent;
        ErrorFn onError;
    };
    std::map<quint64, Subscriber> m_subscribers;
    quint64 m_nextId = 1;
};

} // namespace velkarion::engines
