#pragma once

#include "desktop/desktop_channel.h"

namespace velkarion::host {

class DesktopIntegration;

// The desktop channel when the host runs in the application's own process. Calls from the host
// reach the application from the event loop, never inside the host's own code, as they would
// across processes.
class InProcessChannel final : public desktop::DesktopChannel
{
public:
    explicit InProcessChannel(DesktopIntegration &integration);
    ~InProcessChannel() override;

    void call(const QString &method, const QVariant &argument, core::ReplyFn reply) override;

private:
    DesktopIntegration &m_integration;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velkarion::host
