#pragma once

#include "core/app_log.h"

namespace velkarion::core {

// The event word for errors that Qt reports.
inline constexpr char kQtErrorEvent[] = "qt";

// Writes Qt's critical and fatal messages to the log (then hands them to the handler that was
// there before) and logs an uncaught exception as "uncaught" before the default termination.
// Installing again replaces the log; the hooks live until the process ends.
void installErrorHooks(const AppLog &log);

} // namespace velkarion::core
