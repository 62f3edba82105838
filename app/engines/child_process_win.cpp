/*
 * Gives the call an empty body here, so callers need no platform check.
 */
#include "engines/child_process.h"

namespace velkarion::engines {

void bindChildToParent(QProcess &) {}

} // namespace velkarion::engines
