#include "desktop_platform.h"

#include <QClipboard>
#include <QGuiApplication>

namespace velkarion::host {

namespace {

// Without window access there is one pretend window, always in front, so a capture takes the
// clipboard and a paste can never be verified.
constexpr WindowId kSomeWindow = 1;

class NoShortcut final : public GlobalShortcut
{
public:
    bool grab(const HotkeySpec &) override { return false; }
    void release() override { }
};

class ClipboardDesktop final : public DesktopAccess
{
public:
    WindowId foregroundWindow() override { return kSomeWindow; }
    bool windowExists(WindowId window) override { return window == kSomeWindow; }
    ProgramIdentity programIdentity(WindowId) override { return {}; }
    std::u16string windowTitle(WindowId) override { return {}; }
    bool modifierHeld() override { return false; }
    void activate(WindowId) override { }
    bool writeClipboard(const std::u16string &text) override
    {
        QGuiApplication::clipboard()->setText(QString::fromStdU16String(text));
        return true;
    }
    std::optional<std::u16string> clipboardText() override
    {
        return QGuiApplication::clipboard()->text().toStdU16String();
    }
    std::uint64_t clipboardStamp() override { return 0; }
};

class NoTarget final : public TargetAccess
{
public:
    bool automationAvailable() override { return false; }
    WindowId foregroundWindow() override { return kSomeWindow; }
    bool windowExists(WindowId window) override { return window == kSomeWindow; }
    bool modifierHeld() override { return false; }
    std::uint64_t clipboardStamp() override { return 0; }
    std::optional<FocusedField> focusedField(const WorkLimits &) override { return std::nullopt; }
    bool sendChord(char) override { return false; }
};

} // namespace

DesktopPlatform makeClipboardOnlyPlatform()
{
    DesktopPlatform platform;
    platform.shortcut = std::make_unique<NoShortcut>();
    platform.desktop = std::make_unique<ClipboardDesktop>();
    platform.makeTargetAccess = [] { return std::make_unique<NoTarget>(); };
    platform.windowIdOf = [](QWidget *) { return WindowId(0); };
    return platform;
}

} // namespace velkarion::host
