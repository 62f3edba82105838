#pragma once

#include "common/desktop_access.h"

#include <memory>

namespace velkarion::host::win {

// The capture worker's access on Windows: UI Automation's in-process client in the worker's own
// multithreaded apartment, plus the window, keyboard and clipboard state it checks. Make it on
// the worker thread (the maker runs there) and use it only there.
std::unique_ptr<TargetAccess> makeUiaTargetAccess();

} // namespace velkarion::host::win
