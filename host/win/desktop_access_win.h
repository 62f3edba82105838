#pragma once

#include "common/capture_paste.h"
#include "common/desktop_access.h"

#include <windows.h>

#include <chrono>
#include <memory>

namespace velkarion::host::win {

inline HWND toHwnd(WindowId window)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

inline WindowId toWindowId(HWND window)
{
    return static_cast<WindowId>(reinterpret_cast<std::uintptr_t>(window));
}

// True while Shift, Ctrl, Alt or either Windows key is down.
bool modifierHeld();
// Ctrl down, `key` down, `key` up, Ctrl up as one injection; true only when all four went in.
bool sendCtrlChord(char key);
// The clipboard's sequence number, which changes whenever anyone writes the clipboard.
std::uint64_t clipboardSequence();
// True when `window` belongs to this process.
bool isOwnProcessWindow(WindowId window);

// The desktop as the host's UI thread sees it. The clipboard is opened with `owner`, the host's
// main window, as its owner.
class DesktopAccessWin final : public DesktopAccess
{
public:
    explicit DesktopAccessWin(HWND owner)
        : m_owner(owner)
    {
    }

    WindowId foregroundWindow() override;
    bool windowExists(WindowId window) override;
    ProgramIdentity programIdentity(WindowId window) override;
    std::u16string windowTitle(WindowId window) override;
    bool modifierHeld() override { return win::modifierHeld(); }
    void activate(WindowId window) override;
    bool writeClipboard(const std::u16string &text) override;
    std::optional<std::u16string> clipboardText() override;
    std::uint64_t clipboardStamp() override { return clipboardSequence(); }

private:
    HWND m_owner;
};

// The capture and paste machine's hooks for the host's main window: its polling timers are the
// window's timers 7102 (paste) and 7104 (capture), whose WM_TIMER messages go to `handleTimer`.
// Every window of this process counts as the host's own.
CapturePaste::WindowHooks windowHooks(HWND mainWindow, std::chrono::milliseconds pollInterval);

// Runs one poll for a WM_TIMER of timer 7102 or 7104; false for any other message or timer.
bool handleTimer(CapturePaste &machine, UINT message, WPARAM timerId);

} // namespace velkarion::host::win
