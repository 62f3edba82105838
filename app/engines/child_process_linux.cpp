#include "engines/child_process.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace velkarion::engines {

void bindChildToParent(QProcess &process)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died between fork and prctl; then nobody would ever stop us.
        if (::getppid() != parent)
            ::_exit(1);
    });
}

} // namespace velkarion::engines
