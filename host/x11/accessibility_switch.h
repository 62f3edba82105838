#pragma once

#include <chrono>

namespace velkarion::host::x11 {

// Switches the desktop's accessibility on for the session, as assistive tools do: the bus
// launcher's `IsEnabled`, which toolkits read to decide whether to expose their applications'
// trees. The screen reader's switch is left alone (on some desktops it starts one). Blocks for
// at most about two `callLimit`s; true when accessibility is on afterwards.
bool switchAccessibilityOn(std::chrono::milliseconds callLimit);

} // namespace velkarion::host::x11
