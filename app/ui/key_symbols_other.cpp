#include "ui/key_symbols.h"

#include <QKeyEvent>

namespace velkarion::ui {

// Elsewhere the native virtual key names the key whatever the shift state (Windows: '1' for
// Shift+1).
QList<quint32> keySymbols(const QKeyEvent &event)
{
    if (event.nativeVirtualKey() == 0)
        return {};
    return { event.nativeVirtualKey() };
}

} // namespace velkarion::ui
