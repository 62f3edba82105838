#include "core/time_format.h"

#include <QDateTime>
#include <QTimeZone>

namespace velkarion::core {

namespace {

QString format(Micros time, bool utc)
{
    const std::int64_t micros = time.time_since_epoch().count();
    // Floor division so times before 1970 still split into a valid second and fraction.
    std::int64_t millis = micros / 1000;
    std::int64_t subMicros = micros % 1000;
    if (subMicros < 0) {
        subMicros += 1000;
        millis -= 1;
    }
    QDateTime dt = utc ? QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc())
                       : QDateTime::fromMSecsSinceEpoch(millis);
    QString text = dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (subMicros != 0)
        text += QStringLiteral("%1").arg(subMicros, 3, 10, QLatin1Char('0'));
    if (utc)
        text += QLatin1Char('Z');
    return text;
}

} // namespace

Micros nowMicros()
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(Clock::now());
}

std::int64_t epochMillis(Micros time)
{
    return std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

std::int64_t epochMillisNow() { return epochMillis(nowMicros()); }

QString isoUtc(Micros time) { return format(time, true); }

QString isoLocal(Micros time) { return format(time, false); }

} // namespace velkarion::core
