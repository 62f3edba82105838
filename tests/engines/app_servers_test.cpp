#include "core/app_config.h"
#include "core/data_folder.h"
#include "engines/server_supervisor.h"

#include "fake_server.h"
#include "ready_install.h"
#include "test_support.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>

using namespace velkarion;
using namespace velkarion::test;

namespace {

qint64 serverPid(const QString &log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const auto match = QRegularExpression(QStringLiteral("\\(pid (\\d+)\\)")).match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

} // namespace

// The real application starts the configured local server and takes it down when it quits.
TEST(AppServers, TheApplicationStartsItsServerAndLeavesNoneBehind)
{
    QTemporaryDir home;
    writeFile(home.filePath(QStringLiteral("model.gguf")), "GGUF");
    const int port = engines::freePort();
    core::AppConfig config = core::defaultConfig(home.path(), QStringLiteral("test"));
    config.llamaServer = FakeServer::program();
    config.lanes = {core::Lane{QStringLiteral("gemma"),
                               core::EngineSpec::llamaServer(home.filePath(QStringLiteral("model.gguf")), port), {}}};
    writeFile(home.filePath(QStringLiteral("config.json")), core::encodeJsonFile(core::encodeConfig(config)));

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELKARION_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The required model is in the storage: the app runs its one adopted lane, on the default
    // port or the free one it moves to.
    const QString models = home.filePath(QStringLiteral("models"));
    ASSERT_TRUE(prepareReadyInstall(home.path(), models));
    env.insert(QStringLiteral("VELKARION_MODEL_HOME"), models);
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(qEnvironmentVariable("VELKARION_APP"), {});
    ASSERT_TRUE(app.waitForStarted(30000));

    qint64 server = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QStringList logs = QDir(home.filePath(QStringLiteral("logs")))
                                     .entryList({QStringLiteral("*.server.log")}, QDir::Files);
        for (const QString &name : logs)
            server = std::max(server, serverPid(home.filePath(QStringLiteral("logs/") + name)));
        return server > 0;
    }, 30000));
    EXPECT_TRUE(running(server));

    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(30000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    // The quit sequence stopped it; it did not merely die with its parent later.
    EXPECT_FALSE(running(server));
    EXPECT_TRUE(readFile(home.filePath(QStringLiteral("logs/app.log"))).contains("  quit  requested\n"));
}
