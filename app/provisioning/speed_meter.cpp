#include "provisioning/speed_meter.h"

#include <cmath>

namespace velkarion::provisioning {

void SpeedMeter::update(const QString &status, std::int64_t received, std::int64_t total,
                        std::int64_t nowUs)
{
    // A new phase or a restarted file begins a new measurement.
    if (status != m_status || received < m_received) {
        m_samples.clear();
        m_lastChangeUs = nowUs;
    }
    if (received != m_received)
        m_lastChangeUs = nowUs;
    m_status = status;
    m_received = received;
    m_total = total;
    if (!status.startsWith(QLatin1String("Downloading"))) {
        m_samples.clear();
        return;
    }
    if (m_samples.isEmpty() || nowUs - m_samples.last().timeUs >= kSampleEveryUs)
        m_samples.append({nowUs, received});
    while (m_samples.size() > 2 && nowUs - m_samples.at(1).timeUs >= kWindowUs)
        m_samples.removeFirst();
}

bool SpeedMeter::stalled(std::int64_t nowUs) const
{
    return !m_samples.isEmpty() && nowUs - m_lastChangeUs >= kStallUs && m_received < m_total;
}

std::optional<double> SpeedMeter::speed(std::int64_t nowUs) const
{
    if (m_samples.size() < 2 || stalled(nowUs))
        return std::nullopt;
    const std::int64_t windowMs = (m_samples.last().timeUs - m_samples.first().timeUs) / 1000;
    const std::int64_t bytes = m_samples.last().received - m_samples.first().received;
    if (windowMs < kMinimumWindowMs || bytes <= 0)
        return std::nullopt;
    return double(bytes) / (double(windowMs) / 1000.0);
}

std::optional<std::int64_t> SpeedMeter::remainingSeconds(std::int64_t nowUs) const
{
    const auto bytesPerSecond = speed(nowUs);
    if (!bytesPerSecond || m_received >= m_total)
        return std::nullopt;
    return std::int64_t(std::ceil(double(m_total - m_received) / *bytesPerSecond));
}

} // namespace velkarion::provisioning
