// Test peer: an application that starts one local server and prints its process id, so a test
// can kill the application and check that the server does not outlive it.
#include "engines/server_supervisor.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

using namespace velkarion;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QFile model(folder + QStringLiteral("/model.gguf"));
    if (!model.open(QIODevice::WriteOnly))
        return 2;
    model.close();
    core::AppConfig config;
    config.llamaServer = QString::fromLocal8Bit(argv[2]);
    config.lanes = {core::Lane{QStringLiteral("probe"),
                               core::EngineSpec::llamaServer(model.fileName(), engines::freePort()), {}}};
    engines::ServerSupervisor supervisor(config, folder + QStringLiteral("/logs"));
    QObject::connect(&supervisor, &engines::ServerSupervisor::statusChanged, &app,
                     [&](const QString &tag, const QString &status) {
                         if (status == QLatin1String("ready")) {
                             std::printf("%lld\n", supervisor.processIds().value(tag));
                             std::fflush(stdout);
                         }
                     });
    supervisor.startAll();
    return app.exec();
}
