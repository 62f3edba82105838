/*
 * Builds the negative availability answer and puts either answer into one line of text.
 */
#include "engines/engine.h"

namespace velkarion::engines {

EngineAvailability EngineAvailability::unavailable(QString reason, std::optional<QString> detail)
{
    EngineAvailability availability;
    availability.m_available = false;
    availability.m_reason = std::move(reason);
    availability.m_detail = std::move(detail);
    return availability;
}

// Reason "no key" with detail "HTTP 401" gives "no key (HTTP 401)"; a missing or empty detail adds
// no brackets.
QString EngineAvailability::displayText() const
{
    if (m_available)
        return QStringLiteral("available");
    if (m_detail && !m_detail->isEmpty())
        return m_reason + QStringLiteral(" (") + *m_detail + QLatin1Char(')');
    return m_reason;
}

} // namespace velkarion::engines
