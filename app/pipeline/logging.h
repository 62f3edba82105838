#pragma once

#include <QLoggingCategory>

namespace velkarion::pipeline {

// Developer diagnostics of this library ("velkarion.pipeline"); the user-facing event log is AppLog.
Q_DECLARE_LOGGING_CATEGORY(lcPipeline)

} // namespace velkarion::pipeline
