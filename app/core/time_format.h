#pragma once

#include <QString>

#include <chrono>
#include <cstdint>

namespace velkarion::core {

using Clock = std::chrono::system_clock;
using Micros = std::chrono::time_point<Clock, std::chrono::microseconds>;

Micros nowMicros();
std::int64_t epochMillis(Micros time);
std::int64_t epochMillisNow();

// "2026-12-16T08:10:12.345Z", with three more digits when the microseconds are non-zero.
QString isoUtc(Micros time);

// The same form in local time without a zone designator; used by the application log.
QString isoLocal(Micros time);

} // namespace velkarion::core
