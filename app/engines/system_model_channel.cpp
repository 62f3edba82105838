#include "engines/system_model_channel.h"

#include <memory>
#include <utility>
#include <vector>

namespace velkarion::engines {

namespace {

SystemModelChannel *g_installed = nullptr;
// Created by the first subscription; events before it have no one to reach.
std::unique_ptr<SystemModelEvents> &eventStream()
{
    static std::unique_ptr<SystemModelEvents> stream;
    return stream;
}

} // namespace

SystemModelChannel::~SystemModelChannel()
{
    if (g_installed == this)
        g_installed = nullptr;
}

void SystemModelChannel::deliverEvent(const QVariant &event)
{
    if (g_installed == this && eventStream())
        eventStream()->deliver(event);
}

void SystemModelChannel::deliverStreamError(const QString &code, const QString &message)
{
    if (g_installed == this && eventStream())
        eventStream()->fail(message.isEmpty() ? code : message);
}

SystemModelChannel *installSystemModelChannel(SystemModelChannel *channel)
{
    SystemModelChannel *previous = g_installed;
    g_installed = channel;
    return previous;
}

SystemModelChannel *installedSystemModelChannel()
{
    return g_installed;
}

SystemModelEvents::Subscription::Subscription(Subscription &&other) noexcept
    : m_id(std::exchange(other.m_id, 0))
{
}

SystemModelEvents::Subscription &SystemModelEvents::Subscription::operator=(
    Subscription &&other) noexcept
{
    if (this != &other) {
        reset();
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void SystemModelEvents::Subscription::reset()
{
    if (m_id != 0 && eventStream())
        eventStream()->unsubscribe(m_id);
    m_id = 0;
}

SystemModelEvents &SystemModelEvents::shared()
{
    auto &stream = eventStream();
    if (!stream)
        stream.reset(new SystemModelEvents);
    return *stream;
}

SystemModelEvents::Subscription SystemModelEvents::subscribe(
    const QString &requestId, EventFn onEvent, ErrorFn onError)
{
    const quint64 id = m_nextId++;
    m_subscribers.emplace(id, Subscriber { requestId, std::move(onEvent), std::move(onError) });
    return Subscription(id);
}

void SystemModelEvents::deliver(const QVariant &event)
{
    if (event.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap map = event.toMap();
    const QVariant requestId = map.value(QStringLiteral("request_id"));
    if (requestId.typeId() != QMetaType::QString)
        return;
    // A handler may end subscriptions (its own or others'); only those still present are called.
    std::vector<quint64> matching;
    for (const auto &[id, subscriber] : m_subscribers)
        if (subscriber.requestId == requestId.toString())
            matching.push_back(id);
    for (const quint64 id : matching) {
        const auto it = m_subscribers.find(id);
        if (it == m_subscribers.end())
            continue;
        const EventFn onEvent = it->second.onEvent;
        onEvent(map);
    }
}

void SystemModelEvents::fail(const QString &error)
{
    std::vector<quint64> all;
    for (const auto &entry : m_subscribers)
        all.push_back(entry.first);
    for (const quint64 id : all) {
        const auto it = m_subscribers.find(id);
        if (it == m_subscribers.end())
            continue;
        const ErrorFn onError = it->second.onError;
        onError(error);
    }
}

void SystemModelEvents::unsubscribe(quint64 id)
{
    m_subscribers.erase(id);
}

} // namespace velkarion::engines
