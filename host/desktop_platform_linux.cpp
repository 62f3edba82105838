#include "desktop_platform.h"

#include "x11/desktop_access_x11.h"
#include "x11/global_shortcut_x11.h"

#include <QGuiApplication>
#include <QWidget>

namespace velkarion::host {

DesktopPlatform makeDesktopPlatform(QWidget &)
{
    // Wayland and other platforms give no global key grabs and no foreign window access.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return makeClipboardOnlyPlatform();
    auto desktop = std::make_unique<x11::DesktopAccessX11>();
    auto shortcut = std::make_unique<x11::GlobalShortcutX11>();
    if (!desktop->isUsable() || !shortcut->isUsable())
        return makeClipboardOnlyPlatform();
    DesktopPlatform platform;
    platform.shortcut = std::move(shortcut);
    platform.desktop = std::move(desktop);
    platform.makeTargetAccess = [] { return x11::makeTargetAccessX11(); };
    platform.windowIdOf = [](QWidget *window) { return WindowId(window->winId()); };
    return platform;
}

} // namespace velkarion::host
