#include "ui/key_symbols.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <memory>

namespace velkarion::ui {

QList<quint32> keySymbols(const QKeyEvent &event)
{
    QList<quint32> symbols;
    // On X the scan code is the key code; the key map lists what the key types at each level of
    // the first two groups.
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    const quint32 keycode = event.nativeScanCode();
    if (x11 && x11->connection() && keycode >= 8 && keycode <= 255) {
        const std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> map(
            xcb_key_symbols_alloc(x11->connection()), &xcb_key_symbols_free);
        for (int column = 0; map && column < 4; ++column) {
            const xcb_keysym_t symbol = xcb_key_symbols_get_keysym(map.get(), xcb_keycode_t(keycode), column);
            if (symbol != 0 && !symbols.contains(symbol))
                symbols << symbol;
        }
    }
    if (event.nativeVirtualKey() != 0 && !symbols.contains(event.nativeVirtualKey()))
        symbols << event.nativeVirtualKey();
    return symbols;
}

} // namespace velkarion::ui
