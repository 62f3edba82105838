#pragma once

#include <windows.h>

namespace velkarion::host::win {

// The global shortcut's identifier on the main window.
inline constexpr int kHotkeyId = 7101;

// The modifier flags for a combination; always with MOD_NOREPEAT, so holding the keys down
// starts one capture, not one per key repeat.
UINT hotkeyModifiers(bool control, bool option, bool shift, bool command);

// Shortcut 7101 of one window.
class HotkeyWin
{
public:
    explicit HotkeyWin(HWND window)
        : m_window(window)
    {
    }
    // False when Windows refuses the combination (another program holds it, or the key is
    // not one Windows accepts).
    bool grab(UINT modifiers, UINT virtualKey);
    void release();

private:
    HWND m_window;
};

} // namespace velkarion::host::win
