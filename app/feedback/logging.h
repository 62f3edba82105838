#pragma once

#include <QLoggingCategory>

namespace velkarion::feedback {

// Developer diagnostics of this library ("velkarion.feedback"). Never carries the ingest token.
Q_DECLARE_LOGGING_CATEGORY(lcFeedback)

} // namespace velkarion::feedback
