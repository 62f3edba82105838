#include "window_actions_win.h"

#include "common/window_rules.h"

#include <dwmapi.h>


namespace velkarion::host::win {

namespace {

// Windows 10 20H1 and later; older headers do not name it.
constexpr DWORD kImmersiveDarkMode = 20;
constexpr UINT kBaseDpi = 96;

PixelRect pixelRect(const RECT &r)
{
    return PixelRect { r.left, r.top, r.right - r.left, r.bottom - r.top };
}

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

bool growWindowHeight(HWND window, double amount)
{
    RECT frame {};
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    if (!GetWindowRect(window, &frame)
        || !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return false;
    GrowContext context;
    context.window = pixelRect(frame);
    context.workArea = pixelRect(monitor.rcWork);
    context.scale = static_cast<double>(dpiOf(window)) / kBaseDpi;
    context.maximizedOrMinimized = IsZoomed(window) || IsIconic(window);
    const std::optional<PixelRect> grown = grownWindow(amount, context);
    if (!grown)
        return false;
    return SetWindowPos(window, nullptr, grown->x, grown->y, grown->width, grown->height,
                        SWP_NOZORDER | SWP_NOACTIVATE)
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
