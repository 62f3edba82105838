/*
 * Defines the logging category, with warnings and above enabled by default.
 */
#include "feedback/logging.h"

namespace velkarion::feedback {

Q_LOGGING_CATEGORY(lcFeedback, "velkarion.feedback", QtWarningMsg)

} // namespace velkarion::feedback
