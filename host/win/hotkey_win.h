#pragma once

#include "common/hotkey_chord.h"

#include <windows.h>

namespace velkarion::host::win {

// The global shortcut's identifier on the main window.
inline constexpr int kHotkeyId = 7101;

// The modifier flags for a combination; always with MOD_NOREPEAT, so holding the keys down
// starts one capture, not one per key repeat.
UINT hotkeyModifiers(const HotkeySpec &spec);

// Shortcut 7101 on the host's main window. Windows reports a press as WM_HOTKEY with id 7101 to
// that window; its message handling calls `activated`.
class GlobalShortcutWin final : public GlobalShortcut
{
public:
    explicit GlobalShortcutWin(HWND window)
        : m_window(window)
    {
    }
    // False when Windows refuses the combination (another program holds it, or the key is not
    // one Windows accepts).
    bool grab(const HotkeySpec &spec) override;
    void release() override;
    // Whether a window message is this shortcut's press; calls `activated` when it is.
    bool handleMessage(UINT message, WPARAM w);

private:
    HWND m_window;
};

} // namespace velkarion::host::win
