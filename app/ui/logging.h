#pragma once

#include <QLoggingCategory>

namespace velkarion::ui {

// Developer diagnostics of this library ("velkarion.ui"); below warnings they are shown only
// when QT_LOGGING_RULES asks for them. The user-facing event log is AppLog.
Q_DECLARE_LOGGING_CATEGORY(lcUi)

} // namespace velkarion::ui
