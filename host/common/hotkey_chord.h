#pragma once

#include <functional>
#include <optional>

namespace velkarion::host {

// The combination the host grabs for a `hotkey` map. `virtualKey` uses the Windows virtual-key
// numbering whatever the platform.
struct HotkeyChord
{
    bool control = false;
    bool option = true;
    bool shift = true;
    bool command = false;
    int virtualKey = 32;
    bool operator==(const HotkeyChord &) const = default;
};

// The system-wide key grab of one platform. Lives on the UI thread.
class GlobalShortcut
{
public:
    virtual ~GlobalShortcut() = default;
    // Grabs `chord`; false when the system or another program refuses it.
    virtual bool grab(const HotkeyChord &chord) = 0;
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
    bool apply(const HotkeyChord &wanted);
    void clear();
    const std::optional<HotkeyChord> &registered() const { return m_registered; }

private:
    GlobalShortcut &m_shortcut;
    std::optional<HotkeyChord> m_registered;
};

} // namespace velkarion::host
