#pragma once

#include <QLoggingCategory>

namespace velkarion::pipeline {

// Developer diagnostics of this library ("velkarion.pipeline"); below warnings they are shown only
// when QT_LOGGING_RULES asks for them. The user-facing event log is AppLog.
Q_DECLARE_LOGGING_CATEGORY(lcPipeline)

} // namespace velkarion::pipeline
