#include "hotkey_win.h"

namespace velkarion::host::win {

UINT hotkeyModifiers(bool control, bool option, bool shift, bool command)
{
    UINT modifiers = MOD_NOREPEAT;
    if (option)
        modifiers |= MOD_ALT;
    if (shift)
        modifiers |= MOD_SHIFT;
    if (control)
        modifiers |= MOD_CONTROL;
    if (command)
        modifiers |= MOD_WIN;
    return modifiers;
}

bool HotkeyWin::grab(UINT modifiers, UINT virtualKey)
{
    UnregisterHotKey(m_window, kHotkeyId);
    return RegisterHotKey(m_window, kHotkeyId, modifiers, virtualKey) != FALSE;
}

void HotkeyWin::release()
{
    UnregisterHotKey(m_window, kHotkeyId);
}

} // namespace velkarion::host::win
