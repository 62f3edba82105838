#include "core/logging.h"

namespace velkarion::core {

Q_LOGGING_CATEGORY(lcCore, "velkarion.core")

} // namespace velkarion::core
