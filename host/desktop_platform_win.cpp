#include "desktop_platform.h"

#include "win/desktop_access_win.h"
#include "win/hotkey_win.h"
#include "win/shell_open_win.h"
#include "win/text_win.h"
#include "win/uia_target_access.h"
#include "win/window_actions_win.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>

#include <windows.h>

namespace velkarion::host {

namespace {

// The main window's Win32 side: its actions, its polling timers, and the messages the toolkit
// does not know about (the hot key, the timers, the colour scheme), seen before the toolkit
// handles them.
class NativeWindowWin final : public NativeWindow, public QAbstractNativeEventFilter
{
public:
    NativeWindowWin(HWND window, win::GlobalShortcutWin &shortcut)
        : m_window(window)
        , m_shortcut(shortcut)
    {
        win::applyTitleBarTheme(m_window);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~NativeWindowWin() override
    {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        for (const PollTimer timer : { PollTimer::Capture, PollTimer::Paste })
            KillTimer(m_window, static_cast<UINT_PTR>(timer));
    }

    void pin(bool onTop) override { win::pinWindow(m_window, onTop); }
    void growHeight(double amount) override { win::growWindowHeight(m_window, amount); }
    int openUrl(const std::u16string &url) override { return static_cast<int>(win::openUrl(win::toWide(url))); }
    int openPath(const std::u16string &path) override
    {
        return static_cast<int>(win::openPath(win::toWide(path)));
    }
    void setTimer(PollTimer timer, bool run) override
    {
        if (run)
            SetTimer(m_window, static_cast<UINT_PTR>(timer), m_pollMs, nullptr);
        else
            KillTimer(m_window, static_cast<UINT_PTR>(timer));
    }
    void setPollInterval(UINT ms) { m_pollMs = ms; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG &msg = *static_cast<const MSG *>(message);
        if (msg.hwnd != m_window)
            return false;
        switch (msg.message) {
        case WM_HOTKEY:
            if (!m_shortcut.handleMessage(msg.message, msg.wParam))
                return false;
            *result = 0;
            return true;
        case WM_TIMER:
            if (msg.wParam != static_cast<WPARAM>(PollTimer::Capture) && msg.wParam != static_cast<WPARAM>(PollTimer::Paste))
                return false;
            if (timerTick)
                timerTick(static_cast<PollTimer>(msg.wParam));
            *result = 0;
            return true;
        case WM_DWMCOLORIZATIONCOLORCHANGED:
        case WM_SETTINGCHANGE:
            // The toolkit still sees the change for its own palette.
            win::applyTitleBarTheme(m_window);
            return false;
        default:
            return false;
        }
    }

private:
    HWND m_window;
    win::GlobalShortcutWin &m_shortcut;
    UINT m_pollMs = 20;
};

} // namespace

DesktopPlatform makeDesktopPlatform(QWidget &window)
{
    const HWND main = reinterpret_cast<HWND>(window.winId());
    auto shortcut = std::make_unique<win::GlobalShortcutWin>(main);
    DesktopPlatform platform;
    platform.native = std::make_unique<NativeWindowWin>(main, *shortcut);
    platform.shortcut = std::move(shortcut);
    platform.desktop = std::make_unique<win::DesktopAccessWin>(main);
    platform.makeTargetAccess = [] { return win::makeUiaTargetAccess(); };
    platform.windowIdOf = [](QWidget *widget) { return WindowId(widget->winId()); };
    platform.errorSystem = QStringLiteral("Windows");
    return platform;
}

} // namespace velkarion::host
