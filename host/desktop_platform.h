#pragma once

#include "common/capture_paste.h"
#include "common/desktop_access.h"
#include "common/hotkey_chord.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace velkarion::host {

// The host window's actions where the platform has its own way to do them (Windows): they then
// replace the toolkit's. Lives on the UI thread.
class NativeWindow
{
public:
    virtual ~NativeWindow() = default;
    virtual void pin(bool onTop) = 0;
    // `amount` logical pixels, already known to be a number.
    virtual void growHeight(double amount) = 0;
    // 0 on success, else the platform's error number.
    virtual int openUrl(const std::u16string &url) = 0;
    virtual int openPath(const std::u16string &path) = 0;
    // Starts or stops a polling timer of the window; each of its ticks calls `timerTick`.
    virtual void setTimer(PollTimer timer, bool run) = 0;
    std::function<void(PollTimer)> timerTick;
};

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
    // Absent where the toolkit does the window's actions.
    std::unique_ptr<NativeWindow> native;
};

// The desktop around the host's main `window`. On Linux: the X11 desktop when the application
// runs on X11 and its display answers; otherwise (Wayland, no display) a desktop with no
// shortcut, captures from the clipboard and copy-only pastes. On Windows: the Win32 desktop with
// UI Automation.
DesktopPlatform makeDesktopPlatform(QWidget &window);

// The desktop without window access: no shortcut, the clipboard as the only source.
DesktopPlatform makeClipboardOnlyPlatform();

} // namespace velkarion::host
