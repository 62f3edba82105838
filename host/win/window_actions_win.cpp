#include "window_actions_win.h"

#include <dwmapi.h>

#include <algorithm>
#include <cmath>

namespace velkarion::host::win {

namespace {

// Windows 10 20H1 and later; older headers do not name it.
constexpr DWORD kImmersiveDarkMode = 20;
constexpr UINT kBaseDpi = 96;

UINT dpiOf(HWND window)
{
    const UINT dpi = GetDpiForWindow(window);
    return dpi ? dpi : kBaseDpi;
}

} // namespace

void showAndActivate(HWND window)
{
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window);
}

bool pinWindow(HWND window, bool onTop)
{
    return SetWindowPos(window, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE)
        != FALSE;
}

std::optional<RECT> grownFrame(const RECT &window, const RECT &workArea, double amount, UINT dpi)
{
    if (!std::isfinite(amount) || amount <= 0)
        return std::nullopt;
    const long areaHeight = workArea.bottom - workArea.top;
    const long height = window.bottom - window.top;
    const long room = areaHeight - height;
    if (room <= 0)
        return std::nullopt;
    const double scaled = amount * static_cast<double>(dpi) / kBaseDpi;
    const long grow = static_cast<long>(std::ceil(std::min(static_cast<double>(room), scaled)));
    const long newHeight = std::min(areaHeight, height + grow);
    const long newTop = std::max(workArea.top, std::min(window.top, workArea.bottom - newHeight));
    return RECT { window.left, newTop, window.right, newTop + newHeight };
}

bool growWindowHeight(HWND window, double amount)
{
    if (IsZoomed(window) || IsIconic(window))
        return false;
    RECT frame {};
    if (!GetWindowRect(window, &frame))
        return false;
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return false;
    const std::optional<RECT> grown = grownFrame(frame, monitor.rcWork, amount, dpiOf(window));
    if (!grown)
        return false;
    return SetWindowPos(window, nullptr, grown->left, grown->top, grown->right - grown->left,
                        grown->bottom - grown->top, SWP_NOZORDER | SWP_NOACTIVATE)
        != FALSE;
}

POINT minimumTrackSize(UINT dpi)
{
    return POINT { static_cast<LONG>(static_cast<double>(kMinimumWidth) * dpi / kBaseDpi),
                   static_cast<LONG>(static_cast<double>(kMinimumHeight) * dpi / kBaseDpi) };
}

void applyMinimumTrackSize(HWND window, MINMAXINFO &info)
{
    info.ptMinTrackSize = minimumTrackSize(dpiOf(window));
}

std::optional<DWORD> appsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof value;
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER,
                                        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void applyTitleBarTheme(HWND window)
{
    const std::optional<DWORD> light = appsUseLightTheme();
    if (!light)
        return;
    const BOOL dark = *light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kImmersiveDarkMode, &dark, sizeof dark);
}

} // namespace velkarion::host::win
