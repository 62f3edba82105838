// Test peer: installs the error hooks on the log given as the first argument, then reports a Qt
// error and ends with an uncaught exception, as a crashing application would.
#include "core/app_log.h"
#include "core/error_hooks.h"

#include <QCoreApplication>

#include <stdexcept>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    velkarion::core::installErrorHooks(velkarion::core::AppLog(QString::fromLocal8Bit(argv[1])));
    qCritical("something broke in Qt");
    throw std::runtime_error("unhandled failure");
}
