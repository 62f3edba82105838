#pragma once

#include <QLoggingCategory>

namespace velkarion::core {

// Developer diagnostics of this library ("velkarion.core"); below warnings they are shown only
// when QT_LOGGING_RULES asks for them. The user-facing event log is AppLog.
Q_DECLARE_LOGGING_CATEGORY(lcCore)

} // namespace velkarion::core
