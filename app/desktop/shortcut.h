#pragma once

#include "core/hotkey_spec.h"
#include "core/json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace velkarion::core {
class Latch;
}

namespace velkarion::desktop {

class DesktopBridge;

// The table key Qt reports as `qtKey`, if any.
const core::ShortcutKey *shortcutKeyForQtKey(int qtKey);

// Alt+Shift+W, as the channel carries it.
QVariantMap defaultHotkeySpec();

// The configuration's `hotkey` object as the channel carries it, and back. Integers stay
// integers, so the host reads `virtualKey` as it was written.
QVariantMap hotkeySpecFromJson(const core::Json &hotkey);
core::Json hotkeySpecToJson(const QVariantMap &spec);

// "Ctrl+Alt+Shift+Win+W": the combination the host registers for `spec` (read as
// core::readHotkeySpec reads it) and the key's label, or "#" and the number for a key outside
// the table.
QString hotkeyDisplayString(const QVariantMap &spec);

// The table key of a press: Qt's key, else the first digit or capital Latin letter among `keySymbols`
// (X key symbols, or Windows virtual keys, of the pressed key), so that Shift+1, reported as '!',
// is the key 1 as it is for the host.
const core::ShortcutKey *shortcutKeyForPress(int qtKey, const QList<quint32> &keySymbols);

// The recorder's reading of one key press.
struct RecordedKey
{
    enum class Kind { Ignored, NeedsModifier, Spec };
    Kind kind = Kind::Ignored;
    QVariantMap spec;
};
// `control`, `option`, `command`, `shift`: the modifier keys held with the key; `keySymbols` as for
// shortcutKeyForPress.
RecordedKey recordKey(int qtKey, bool control, bool option, bool command, bool shift,
                      const QList<quint32> &keySymbols = {});

// Registers new shortcuts with the host, one change after another; a refused or failed change
// registers the previous shortcut again. Lives on the UI thread.
class ShortcutChanger final
{
public:
    // `excludedApps` gives the configuration's current list.
    ShortcutChanger(DesktopBridge &bridge, std::function<QStringList()> excludedApps);
    ~ShortcutChanger();

    // True when `spec` is registered now; a failing call is rethrown after the restore.
    QCoro::Task<bool> change(QVariantMap spec, std::optional<QVariantMap> previous);

private:
    QCoro::Task<bool> apply(QVariantMap spec, std::optional<QVariantMap> previous);

    DesktopBridge &m_bridge;
    std::function<QStringList()> m_excludedApps;
    std::shared_ptr<core::Latch> m_lastChange;
};

} // namespace velkarion::desktop
