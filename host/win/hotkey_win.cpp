#include "hotkey_win.h"

namespace velkarion::host::win {

UINT hotkeyModifiers(const HotkeyChord &chord)
{
    UINT modifiers = MOD_NOREPEAT;
    if (chord.option)
        modifiers |= MOD_ALT;
    if (chord.shift)
        modifiers |= MOD_SHIFT;
    if (chord.control)
        modifiers |= MOD_CONTROL;
    if (chord.command)
        modifiers |= MOD_WIN;
    return modifiers;
}

bool GlobalShortcutWin::grab(const HotkeyChord &chord)
{
    UnregisterHotKey(m_window, kHotkeyId);
    return RegisterHotKey(m_window, kHotkeyId, hotkeyModifiers(chord), static_cast<UINT>(chord.virtualKey)) != FALSE;
}

void GlobalShortcutWin::release()
{
    UnregisterHotKey(m_window, kHotkeyId);
}

bool GlobalShortcutWin::handleMessage(UINT message, WPARAM w)
{
    if (message != WM_HOTKEY || w != kHotkeyId)
        return false;
    if (activated)
        activated();
    return true;
}

} // namespace velkarion::host::win
