#pragma once

#include "common/desktop_access.h"
#include "common/hotkey_chord.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace velkarion::host {

// What one platform gives the desktop integration: the global shortcut, the desktop as the UI
// thread sees it, and a maker of the worker's own access (called on the worker thread).
struct DesktopPlatform
{
    std::unique_ptr<GlobalShortcut> shortcut;
    std::unique_ptr<DesktopAccess> desktop;
    std::function<std::unique_ptr<TargetAccess>()> makeTargetAccess;
    // The platform's id of the host's own window.
    std::function<WindowId(QWidget *)> windowIdOf;
    // Names the numbering of the error codes in `openUrl`/`openPath` messages.
    QString errorSystem = QStringLiteral("system");
};

// The X11 desktop when the application runs on X11 and its display answers; otherwise (Wayland,
// no display) a desktop with no shortcut, captures from the clipboard and copy-only pastes.
DesktopPlatform makeDesktopPlatform();

// The desktop without window access: no shortcut, the clipboard as the only source.
DesktopPlatform makeClipboardOnlyPlatform();

} // namespace velkarion::host
