#pragma once

#include "common/desktop_access.h"

#include <memory>

namespace velkarion::host::x11 {

class XDisplay;

// The desktop as the host's UI thread sees it on X11; the clipboard goes through the toolkit.
class DesktopAccessX11 final : public DesktopAccess
{
public:
    DesktopAccessX11();
    ~DesktopAccessX11() override;

    bool isUsable() const;
    WindowId foregroundWindow() override;
    bool windowExists(WindowId window) override;
    ProgramIdentity programIdentity(WindowId window) override;
    std::u16string windowTitle(WindowId window) override;
    bool modifierHeld() override;
    void activate(WindowId window) override;
    bool writeClipboard(const std::u16string &text) override;
    std::optional<std::u16string> clipboardText() override;
    std::uint64_t clipboardStamp() override;

private:
    std::unique_ptr<XDisplay> m_display;
};

// The worker's own access: its own X connection and the accessibility bus (AT-SPI), or the
// clipboard only when there is no accessibility bus. Made and used on the worker thread.
std::unique_ptr<TargetAccess> makeTargetAccessX11();

} // namespace velkarion::host::x11
