#include "hotkey_chord.h"

#include <limits>

namespace velkarion::host {

namespace {

bool flag(const QVariantMap &spec, const char *key, bool fallback)
{
    const QVariant value = spec.value(QLatin1String(key));
    return value.typeId() == QMetaType::Bool ? value.toBool() : fallback;
}

} // namespace

HotkeyChord chordFromSpec(const QVariant &spec)
{
    HotkeyChord chord;
    if (spec.typeId() != QMetaType::QVariantMap)
        return chord;
    const QVariantMap map = spec.toMap();
    chord.option = flag(map, "option", true);
    chord.shift = flag(map, "shift", true);
    chord.control = flag(map, "control", false);
    chord.command = flag(map, "command", false);
    const QVariant key = map.value(QStringLiteral("virtualKey"));
    switch (key.typeId()) {
    case QMetaType::Int:
        chord.virtualKey = key.toInt();
        break;
    case QMetaType::LongLong: {
        const qint64 wide = key.toLongLong();
        if (wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max())
            chord.virtualKey = static_cast<int>(wide);
        break;
    }
    default:
        break;
    }
    return chord;
}

bool ShortcutRegistration::apply(const QVariant &spec)
{
    const HotkeyChord wanted = chordFromSpec(spec);
    if (m_registered && *m_registered == wanted)
        return true;
    const std::optional<HotkeyChord> previous = m_registered;
    clear();
    if (m_shortcut.grab(wanted)) {
        m_registered = wanted;
        return true;
    }
    if (previous && m_shortcut.grab(*previous))
        m_registered = previous;
    return false;
}

void ShortcutRegistration::clear()
{
    if (m_registered)
        m_shortcut.release();
    m_registered.reset();
}

} // namespace velkarion::host
