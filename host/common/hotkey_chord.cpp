#include "hotkey_chord.h"

namespace velkarion::host {

bool ShortcutRegistration::apply(const HotkeySpec &wanted)
{
    if (m_registered && *m_registered == wanted)
        return true;
    const std::optional<HotkeySpec> previous = m_registered;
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
