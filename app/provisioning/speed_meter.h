#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace velkarion::provisioning {

// Download speed and time left from the progress reports of one setup run. Times are a
// monotonic clock's microseconds; byte counts are of the current file. Plain value, any thread.
class SpeedMeter final
{
public:
    static constexpr std::int64_t kSampleEveryUs = 1'000'000;
    static constexpr std::int64_t kWindowUs = 15'000'000;
    static constexpr std::int64_t kStallUs = 5'000'000;
    static constexpr std::int64_t kMinimumWindowMs = 3'000;

    // Records a progress report (or a tick repeating the last one) at `nowUs`.
    void update(const QString &status, std::int64_t received, std::int64_t total,
                std::int64_t nowUs);

    // Samples exist, no byte arrived for 5 seconds and the file is not complete.
    bool stalled(std::int64_t nowUs) const;
    // Bytes per second over the last samples; absent while there is too little to go on.
    std::optional<double> speed(std::int64_t nowUs) const;
    // Whole seconds until the file is complete at the current speed, rounded up.
    std::optional<std::int64_t> remainingSeconds(std::int64_t nowUs) const;

    std::int64_t received() const { return m_received; }
    std::int64_t total() const { return m_total; }

private:
    struct Sample
    {
        std::int64_t timeUs = 0;
        std::int64_t received = 0;
    };

    QList<Sample> m_samples;
    QString m_status;
    std::int64_t m_received = 0;
    std::int64_t m_total = 0;
    std::int64_t m_lastChangeUs = 0;
};

} // namespace velkarion::provisioning
