#include "core/logging.h"

namespace velkarion::core {

Q_LOGGING_CATEGORY(lcCore, "velkarion.core", QtWarningMsg)

} // namespace velkarion::core
