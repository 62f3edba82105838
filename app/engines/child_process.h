#pragma once

class QProcess;

namespace velkarion::engines {

// Makes the child end when this process ends, however it ends (Linux: PR_SET_PDEATHSIG; on
// Windows the host's job object does it). Call before start().
void bindChildToParent(QProcess &process);

} // namespace velkarion::engines
