#include "in_process_channel.h"

#include "desktop_integration.h"

#include <QTimer>

namespace velkarion::host {

InProcessChannel::InProcessChannel(DesktopIntegration &integration)
    : m_integration(integration)
{
    m_integration.setApplicationReceiver([this, alive = std::weak_ptr<bool>(m_alive)](
                                             const QString &method, const QVariantMap &argument) {
        QTimer::singleShot(0, &m_integration, [this, alive, method, argument] {
            if (!alive.expired() && receiver)
                receiver(method, argument);
        });
    });
}

InProcessChannel::~InProcessChannel()
{
    m_integration.setApplicationReceiver(nullptr);
}

void InProcessChannel::call(const QString &method, const QVariant &argument, core::ReplyFn reply)
{
    m_integration.handleCall(method, argument, std::move(reply));
}

} // namespace velkarion::host
