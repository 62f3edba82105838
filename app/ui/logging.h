#pragma once

#include <QLoggingCategory>

namespace velkarion::ui {

// Developer diagnostics of this library ("velkarion.ui"); the user-facing event log is AppLog.
Q_DECLARE_LOGGING_CATEGORY(lcUi)

} // namespace velkarion::ui
