#include "ui/setup_texts.h"

#include "l10n/catalog.h"
#include "l10n/messages.h"
#include "provisioning/speed_meter.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace velkarion::ui::setup {

namespace {

QString tr(const char *english)
{
    return QCoreApplication::translate(l10n::kCatalogContext, english);
}

QString number(double value, int decimals)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

constexpr double kMega = 1e6;
constexpr double kGiga = 1e9;

} // namespace

QString sizeText(std::int64_t bytes)
{
    if (bytes < std::int64_t(kGiga))
        return number(double(bytes) / kMega, 1) + QStringLiteral(" MB");
    return number(double(bytes) / kGiga, 1) + QStringLiteral(" GB");
}

QString estimateText(std::int64_t modelBytes, std::int64_t runtimeBytes)
{
    const QString size = sizeText(modelBytes + runtimeBytes);
    if (modelBytes > 0)
        return l10n::msg::downloadModelsPrompt(size);
    if (runtimeBytes > 0)
        return l10n::msg::downloadRuntimePrompt(size);
    return tr("Please check that the required files are installed.");
}

QString phaseLine(const QString &status, const QStringList &modelFileNames)
{
    if (status.startsWith(QLatin1String("Retrying")))
        return tr("Connection interrupted. Retrying…");
    if (status.startsWith(QLatin1String("Downloading"))) {
        for (const QString &name : modelFileNames) {
            if (status.contains(name))
                return tr("Downloading AI model…");
        }
        return tr("Downloading required files…");
    }
    if (status.startsWith(QLatin1String("Verifying")))
        return tr("Checking files…");
    return tr("Finishing setup…");
}

QString progressLine(std::int64_t received, std::int64_t total)
{
    const double percent = total > 0 ? double(received) * 100.0 / double(total) : 0.0;
    return number(double(received) / kGiga, 2) + QStringLiteral(" / ")
        + number(double(total) / kGiga, 2) + QStringLiteral(" GB · ") + number(percent, 1)
        + QStringLiteral("%");
}

QString speedText(double bytesPerSecond)
{
    if (bytesPerSecond >= kMega)
        return number(bytesPerSecond / kMega, 1) + QStringLiteral(" MB/s");
    return number(bytesPerSecond / 1e3, 0) + QStringLiteral(" KB/s");
}

QString timeLeftText(std::int64_t seconds)
{
    if (seconds <= 59)
        return tr("less than a minute left");
    if (seconds > 3599)
        return l10n::msg::hoursLeft(double(seconds) / 3600.0);
    return l10n::msg::minutesLeft(int((seconds + 59) / 60));
}

QString speedLine(const provisioning::SpeedMeter &meter, std::int64_t nowUs)
{
    if (meter.received() >= meter.total() && meter.total() >= 1)
        return tr("Download complete");
    if (meter.stalled(nowUs))
        return tr("Waiting for download…");
    const auto speed = meter.speed(nowUs);
    const auto eta = meter.remainingSeconds(nowUs);
    if (!speed || !eta)
        return tr("Estimating time remaining…");
    return speedText(*speed) + QStringLiteral(" · ") + timeLeftText(*eta);
}

} // namespace velkarion::ui::setup
