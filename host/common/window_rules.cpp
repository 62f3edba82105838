#include "window_rules.h"

#include <algorithm>
#include <cmath>

namespace velkarion::host {

std::optional<QRect> grownWindow(const QVariant &argument, const GrowContext &context)
{
    if (argument.typeId() != QMetaType::Double)
        return std::nullopt;
    const double amount = argument.toDouble();
    if (!std::isfinite(amount) || amount <= 0 || context.maximizedOrMinimized)
        return std::nullopt;
    const QRect &window = context.window;
    const QRect &area = context.workArea;
    const int room = area.height() - window.height();
    if (room <= 0)
        return std::nullopt;
    const int grow = static_cast<int>(std::ceil(std::min<double>(room, amount * context.scale)));
    const int height = std::min(area.height(), window.height() + grow);
    const int areaBottom = area.top() + area.height();
    const int top = std::max(area.top(), std::min(window.top(), areaBottom - height));
    return QRect(window.left(), top, window.width(), height);
}

bool acceptableUrl(const QString &url)
{
    static const QString prefixes[] = { QStringLiteral("https://"), QStringLiteral("mailto:") };
    const bool known = std::any_of(std::begin(prefixes), std::end(prefixes), [&](const QString &p) {
        return url.size() > p.size() && url.startsWith(p, Qt::CaseInsensitive);
    });
    if (!known)
        return false;
    return std::none_of(url.cbegin(), url.cend(), [](QChar c) {
        return c.unicode() <= 0x20 || c == QLatin1Char('"') || c.unicode() == 0x7f;
    });
}

QString openUrlFailure(const QString &system, int code)
{
    return QStringLiteral("Could not open the link (%1 error %2)").arg(system).arg(code);
}

QString openPathFailure(const QString &system, int code)
{
    return QStringLiteral("Could not open the file or folder (%1 error %2)").arg(system).arg(code);
}

bool pinArgument(const QVariant &argument)
{
    return argument.typeId() == QMetaType::Bool && argument.toBool();
}

} // namespace velkarion::host
