#include "l10n/logging.h"

namespace velkarion::l10n {

Q_LOGGING_CATEGORY(lcL10n, "velkarion.l10n", QtWarningMsg)

} // namespace velkarion::l10n
