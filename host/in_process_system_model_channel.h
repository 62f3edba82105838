#pragma once

#include "host_reply.h"
#include "engines/system_model_channel.h"

#include <QObject>

#include <functional>
#include <memory>

namespace velkarion::host {

// The native end of the system-model channels, on a platform that offers a language model of its
// own (none of ours does today). Calls arrive on the UI thread; replies and events may be sent
// from any thread until the handler is destroyed.
class SystemModelHandler
{
public:
    virtual ~SystemModelHandler() = default;
    // `availability`, `respond` or `cancel`; `reply` exactly once.
    virtual void handleCall(const QString &method, const QVariant &argument, ReplyFn reply) = 0;
    // Set by the channel: sends one event (a string-keyed map) to the application.
    std::function<void(const QVariant &event)> sendEvent;
};

// The system-model channels when the host runs in the application's own process, installed as
// the process's channel for its lifetime. Without a handler every call is answered "no handler".
// Replies and events reach the application from the UI thread's event loop, in the order they
// were sent, never inside the call that caused them, as they would across processes.
class InProcessSystemModelChannel final : public engines::SystemModelChannel
{
public:
    explicit InProcessSystemModelChannel(std::unique_ptr<SystemModelHandler> handler = nullptr);
    ~InProcessSystemModelChannel() override;
    InProcessSystemModelChannel(const InProcessSystemModelChannel &) = delete;
    InProcessSystemModelChannel &operator=(const InProcessSystemModelChannel &) = delete;

    void call(const QString &method, const QVariant &argument, core::ReplyFn reply) override;

private:
    void onUiThread(std::function<void()> work);

    // Lives on the UI thread; work queued to it dies with it.
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    std::unique_ptr<SystemModelHandler> m_handler;
    engines::SystemModelChannel *m_previous = nullptr;
};

} // namespace velkarion::host
