#include "ui/logging.h"

namespace velkarion::ui {

Q_LOGGING_CATEGORY(lcUi, "velkarion.ui", QtWarningMsg)

} // namespace velkarion::ui
