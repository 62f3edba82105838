/*
 * Defines the library's logging category, which shows warnings and above by default.
 */
#include "engines/logging.h"

namespace velkarion::engines {

Q_LOGGING_CATEGORY(lcEngines, "velkarion.engines", QtWarningMsg)

} // namespace velkarion::engines
