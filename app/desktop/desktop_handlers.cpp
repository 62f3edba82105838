#include "desktop/desktop_handlers.h"

#include "core/app_log.h"
#include "pipeline/workspace_controller.h"

#include <QCoreApplication>

namespace velkarion::desktop {

DesktopBridge::Handler startupHandler(DesktopBridge &bridge)
{
    return [&bridge](const QString &method, const QVariantMap &) {
        if (method == QLatin1String("quit"))
            bridge.quit();
    };
}

pipeline::CaptureInfo captureFromMap(const QVariantMap &argument)
{
    const auto text = [&](const char *key, const QString &fallback = {}) {
        const QVariant value = argument.value(QLatin1String(key));
        return value.typeId() == QMetaType::QString ? value.toString() : fallback;
    };
    pipeline::CaptureInfo capture;
    capture.text = text("text");
    capture.inputSource = text("source", QStringLiteral("clipboard"));
    capture.sourceApp = text("app_id");
    capture.sourceAppName = text("app_name");
    capture.windowTitle = text("title");
    capture.token = text("token");
    const QVariant truncated = argument.value(QStringLiteral("truncated"));
    capture.captureTruncated = truncated.typeId() == QMetaType::Bool && truncated.toBool();
    return capture;
}

DesktopBridge::Handler runningHandler(RunningHandlerContext context)
{
    return [context](const QString &method, const QVariantMap &argument) {
        if (method == QLatin1String("capture")) {
            if (context.workspace)
                context.workspace->captureArrived(captureFromMap(argument));
        } else if (method == QLatin1String("close")) {
            if (context.workspace)
                context.workspace->finish(QStringLiteral("close"));
        } else if (method == QLatin1String("quit")) {
            if (context.requestQuit)
                context.requestQuit();
        } else if (method == QLatin1String("error")) {
            const QVariant message = argument.value(QStringLiteral("message"));
            const bool given = message.typeId() == QMetaType::QString && !message.toString().isEmpty();
            if (context.log)
                context.log->write(QStringLiteral("native"),
                                   given ? message.toString() : QStringLiteral("desktop integration"));
            if (context.showStatus)
                context.showStatus(given ? message.toString()
                                         : QCoreApplication::translate("Velkarion", "Desktop integration failed"));
            // The user pressed the shortcut somewhere else: the window may be hidden or minimized.
            if (context.workspace)
                context.workspace->showWindow();
        }
    };
}

} // namespace velkarion::desktop
