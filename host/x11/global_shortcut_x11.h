#pragma once

#include "common/hotkey_chord.h"

#include <QObject>

#include <memory>
#include <vector>

class QSocketNotifier;

namespace velkarion::host::x11 {

class XDisplay;

// The global shortcut as a passive key grab on the root window, on a connection of its own that
// the UI thread's event loop watches. The grab covers every combination of CapsLock, NumLock and
// ScrollLock, since the server counts them as modifiers too.
class GlobalShortcutX11 final : public QObject, public GlobalShortcut
{
    Q_OBJECT
public:
    GlobalShortcutX11();
    ~GlobalShortcutX11() override;

    bool isUsable() const;
    bool grab(const HotkeySpec &spec) override;
    void release() override;

private:
    void readEvents();

    std::unique_ptr<XDisplay> m_display;
    std::unique_ptr<QSocketNotifier> m_notifier;
    quint8 m_keycode = 0;
    quint16 m_modifiers = 0;
    quint16 m_ignored = 0; // the lock masks
    std::vector<quint16> m_grabbed;
    bool m_held = false;
};

} // namespace velkarion::host::x11
