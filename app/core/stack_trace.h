#pragma once

#include <QString>

namespace velkarion::core {

// The calling thread's stack, one frame per line, for error logs; empty where unavailable.
QString currentStackTrace();

} // namespace velkarion::core
