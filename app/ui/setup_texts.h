#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace velkarion::provisioning {
class SpeedMeter;
}

// The setup screen's computed texts, in the UI language installed last. Numbers are written the
// way that language writes decimals.
namespace velkarion::ui::setup {

// Bytes in decimal units: below 10^9 "34.4 MB", from there "5.2 GB" (one decimal).
QString sizeText(std::int64_t bytes);
// The description under the title once the estimate is known.
QString estimateText(std::int64_t modelBytes, std::int64_t runtimeBytes);
// The phase line for a progress status; `modelFileNames` tells a model download from the runtime.
QString phaseLine(const QString &status, const QStringList &modelFileNames);
// "1.20 / 5.15 GB · 23.3%"
QString progressLine(std::int64_t received, std::int64_t total);
// Speed and time left, or why neither is known yet, at `nowUs` on the meter's clock.
QString speedLine(const provisioning::SpeedMeter &meter, std::int64_t nowUs);
// "2.5 MB/s", "640 KB/s"
QString speedText(double bytesPerSecond);
QString timeLeftText(std::int64_t seconds);

} // namespace velkarion::ui::setup
