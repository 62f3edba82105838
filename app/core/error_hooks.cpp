#include "core/error_hooks.h"

#include "core/errors.h"
#include "core/stack_trace.h"

#include <QtGlobal>

#include <cstdio>
#include <exception>
#include <mutex>

namespace velkarion::core {

namespace {

std::mutex g_mutex;
AppLog g_log;
QtMessageHandler g_previousHandler = nullptr;
std::terminate_handler g_previousTerminate = nullptr;
bool g_installed = false;

AppLog currentLog()
{
    std::lock_guard lock(g_mutex);
    return g_log;
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        currentLog().write(QLatin1String(kQtErrorEvent), message, currentStackTrace());
    if (g_previousHandler) {
        g_previousHandler(type, context, message);
    } else {
        const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
        std::fprintf(stderr, "%s\n", text.constData());
    }
}

void terminateHandler()
{
    QString text = QStringLiteral("terminate called without an active exception");
    if (const std::exception_ptr error = std::current_exception())
        text = errorText(error);
    currentLog().write(QStringLiteral("uncaught"), text, currentStackTrace());
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

} // namespace

void installErrorHooks(const AppLog &log)
{
    std::lock_guard lock(g_mutex);
    g_log = log;
    if (g_installed)
        return;
    g_installed = true;
    g_previousHandler = qInstallMessageHandler(messageHandler);
    g_previousTerminate = std::set_terminate(terminateHandler);
}

} // namespace velkarion::core
