#pragma once

#include <QLoggingCategory>

namespace velkarion::core {

// Developer diagnostics of this library ("velkarion.core"); the user-facing event log is AppLog.
Q_DECLARE_LOGGING_CATEGORY(lcCore)

} // namespace velkarion::core
