#include "core/hotkey_reader.h"

#include <QVariantMap>

#include <limits>

namespace velkarion::core {

HotkeySpec readHotkeySpec(const QVariant &value)
{
    HotkeySpec spec;
    if (value.typeId() != QMetaType::QVariantMap)
        return spec;
    const QVariantMap map = value.toMap();
    const auto flag = [&map](const char *key, bool &target) {
        const QVariant entry = map.value(QLatin1String(key));
        if (entry.typeId() == QMetaType::Bool)
            target = entry.toBool();
    };
    flag("control", spec.control);
    flag("option", spec.option);
    flag("shift", spec.shift);
    flag("command", spec.command);
    const QVariant key = map.value(QStringLiteral("virtualKey"));
    if (key.typeId() == QMetaType::Int) {
        spec.virtualKey = key.toInt();
    } else if (key.typeId() == QMetaType::LongLong) {
        const qint64 wide = key.toLongLong();
        if (wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max())
            spec.virtualKey = static_cast<int>(wide);
    }
    return spec;
}

} // namespace velkarion::core
