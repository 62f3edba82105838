#pragma once

#include <QLoggingCategory>

namespace velkarion::l10n {

// Developer diagnostics of this library ("velkarion.l10n"); the user-facing event log is AppLog.
Q_DECLARE_LOGGING_CATEGORY(lcL10n)

} // namespace velkarion::l10n
