#pragma once

#include <QLoggingCategory>

namespace velkarion::engines {

// Developer diagnostics of this library ("velkarion.engines"); the user-facing event log is AppLog.
Q_DECLARE_LOGGING_CATEGORY(lcEngines)

} // namespace velkarion::engines
