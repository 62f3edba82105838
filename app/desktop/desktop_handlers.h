#pragma once

#include "desktop/desktop_bridge.h"
#include "pipeline/request_record.h"

#include <QString>
#include <QVariantMap>

#include <functional>

namespace velkarion::core {
class AppLog;
}
namespace velkarion::pipeline {
class WorkspaceController;
}

namespace velkarion::desktop {

// The handler while the application starts or sets itself up: the host's `quit` is answered by
// ending at once (sending `quit` back); every other call is ignored.
DesktopBridge::Handler startupHandler(DesktopBridge &bridge);

// The origin of a captured text as the host's `capture` call describes it.
pipeline::CaptureInfo captureFromMap(const QVariantMap &argument);

// What the running application does with the host's calls.
struct RunningHandlerContext
{
    pipeline::WorkspaceController *workspace = nullptr;
    const core::AppLog *log = nullptr;
    std::function<void()> requestQuit;
    // Puts a message in the workspace's status line.
    std::function<void(const QString &)> showStatus;
};

// The handler of the running application: `capture`, `close`, `quit` and `error`. A failed
// capture shows its message and brings the window forward.
DesktopBridge::Handler runningHandler(RunningHandlerContext context);

} // namespace velkarion::desktop
