#pragma once

#include <QLoggingCategory>

namespace velkarion::l10n {

// Developer diagnostics of this library ("velkarion.l10n"); below warnings they are shown only
// when QT_LOGGING_RULES asks for them. The user-facing event log is AppLog.
Q_DECLARE_LOGGING_CATEGORY(lcL10n)

} // namespace velkarion::l10n
