/*
 * Defines the pipeline's logging category, with messages below warning level off by default.
 */
#include "pipeline/logging.h"

namespace velkarion::pipeline {

Q_LOGGING_CATEGORY(lcPipeline, "velkarion.pipeline", QtWarningMsg)

} // namespace velkarion::pipeline
