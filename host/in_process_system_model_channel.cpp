#include "in_process_system_model_channel.h"

namespace velkarion::host {

InProcessSystemModelChannel::InProcessSystemModelChannel(
    std::unique_ptr<SystemModelHandler> handler)
    : m_handler(std::move(handler))
{
    if (m_handler)
        m_handler->sendEvent
            = [this](const QVariant &event) { onUiThread([this, event] { deliverEvent(event); }); };
    m_previous = engines::installSystemModelChannel(this);
}

InProcessSystemModelChannel::~InProcessSystemModelChannel()
{
    // The handler's threads end with it, before the context their work is queued to.
    m_handler.reset();
    if (engines::installedSystemModelChannel() == this)
        engines::installSystemModelChannel(m_previous);
}

void InProcessSystemModelChannel::onUiThread(std::function<void()> work)
{
    // Queued even from the UI thread itself, so the caller is never re-entered.
    QMetaObject::invokeMethod(m_context.get(), std::move(work), Qt::QueuedConnection);
}

void InProcessSystemModelChannel::call(
    const QString &method, const QVariant &argument, core::ReplyFn reply)
{
    auto answer = [this, reply = std::move(reply)](const HostReply &hostReply) {
        onUiThread([reply, hostReply] { reply(hostReply); });
    };
    if (!m_handler) {
        answer(HostReply::notImplemented());
        return;
    }
    m_handler->handleCall(method, argument, std::move(answer));
}

} // namespace velkarion::host
