#pragma once

#include "core/hotkey_spec.h"

#include <functional>
#include <optional>

namespace velkarion::host {

using core::HotkeySpec;

// The system-wide key grab of one platform. Lives on the UI thread.
class GlobalShortcut
{
public:
    virtual ~GlobalShortcut() = default;
    // Grabs `spec` (its `virtualKey` in the Windows numbering whatever the platform); false
    // when the system or another program refuses it.
    virtual bool grab(const HotkeySpec &spec) = 0;
    virtual void release() = 0;
    // Called once per press of the grabbed combination (held keys do not repeat it).
    std::function<void()> activated;
};

// Keeps one combination registered. Changing it releases the old one first; when the new one
// is refused, the old one is grabbed again so the user keeps a working shortcut.
class ShortcutRegistration
{
public:
    explicit ShortcutRegistration(GlobalShortcut &shortcut)
        : m_shortcut(shortcut)
    {
    }
    ~ShortcutRegistration() { clear(); }

    // The reply's `hotkey_registered`: whether `wanted` is active now.
    bool apply(const HotkeySpec &wanted);
    void clear();
    const std::optional<HotkeySpec> &registered() const { return m_registered; }

private:
    GlobalShortcut &m_shortcut;
    std::optional<HotkeySpec> m_registered;
};

} // namespace velkarion::host
