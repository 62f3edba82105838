#pragma once

#include <QList>

class QKeyEvent;

namespace velkarion::ui {

// The symbols the pressed key carries, as X key symbols (which for digits and Latin letters are
// also the Windows virtual-key codes): every shift level of the key, then the one that was typed.
// Lets the shortcut recorder see the 1 under Shift+1, which Qt reports as '!'.
QList<quint32> keySymbols(const QKeyEvent &event);

} // namespace velkarion::ui
