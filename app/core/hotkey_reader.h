#pragma once

#include "core/hotkey_spec.h"

#include <QVariant>

namespace velkarion::core {

// A `hotkey` map as the channel carries it. A flag counts only when it is a boolean and the key
// only when it is a 32-bit integer; anything else, and a value that is not a map at all, takes
// HotkeySpec's default.
HotkeySpec readHotkeySpec(const QVariant &value);

} // namespace velkarion::core
