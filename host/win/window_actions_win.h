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

// The new frame for growing `window` (device pixels) by `amount` logical pixels inside `workArea`,
// or nothing when nothing changes: a non-finite or non-positive amount, or no room left. The
// frame keeps its left edge and width and moves up only as far as the work area demands.
std::optional<RECT> grownFrame(const RECT &window, const RECT &workArea, double amount, UINT dpi);
// Grows the window by `amount` logical pixels within the work area of its monitor, without
// changing Z-order or activation. Nothing happens to a maximized or minimized window.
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
