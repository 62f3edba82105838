#include "hotkey_win.h"

namespace velkarion::host::win {

UINT hotkeyModifiers(const HotkeySpec &spec)
{
    UINT modifiers = MOD_NOREPEAT;
    if (spec.option)
        modifiers |= MOD_ALT;
    if (spec.shift)
        modifiers |= MOD_SHIFT;
    if (spec.control)
        modifiers |= MOD_CONTROL;
    if (spec.command)
        modifiers |= MOD_WIN;
    return modifiers;
}

bool GlobalShortcutWin::grab(const HotkeySpec &spec)
{
    UnregisterHotKey(m_window, kHotkeyId);
    return RegisterHotKey(m_window, kHotkeyId, hotkeyModifiers(spec), static_cast<UINT>(spec.virtualKey)) != FALSE;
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
