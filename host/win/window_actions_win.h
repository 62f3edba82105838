#pragma once

#include <windows.h>

#include <optional>

namespace velkarion::host::win {

// The smallest window, in logical pixels.
inline constexpr int kMinimumWidth = 540;
inline constexpr int kMinimumHeight = 500;

// Restores the window if it is minimized, else shows it, and brings it to the foreground.
void showAndActivate(HWND window);

// Puts the window into the topmost band or takes it out, without moving, sizing or activating it.
bool pinWindow(HWND window, bool onTop);

// Grows the window by `amount` logical pixels (scaled by the window's DPI) within the work area
// of its nearest monitor, by the shared growHeight rule, without changing Z-order or activation.
// False when nothing changed (see grownWindow).
bool growWindowHeight(HWND window, double amount);

// The minimum tracking size at `dpi`: 540 x 500 logical pixels, truncated.
POINT minimumTrackSize(UINT dpi);
// Answers WM_GETMINMAXINFO for `window`.
void applyMinimumTrackSize(HWND window, MINMAXINFO &info);

// The user's AppsUseLightTheme choice; nothing when it cannot be read.
std::optional<DWORD> appsUseLightTheme();
// Dark title bar when applications use the dark mode; unchanged when the choice cannot be read.
// Called at creation and on every colour-scheme change.
void applyTitleBarTheme(HWND window);

} // namespace velkarion::host::win
