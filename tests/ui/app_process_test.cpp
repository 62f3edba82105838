#include "core/app_config.h"
#include "core/json.h"

#include "ready_install.h"
#include "test_support.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>

using namespace velkarion;
using namespace velkarion::test;

namespace {

// The real velkarion executable on the offscreen platform with its own data folder.
class AppProcess
{
public:
    explicit AppProcess(const QString &home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELKARION_HOME"), home);
        // Installed already: start-up goes past setup to the main window.
        const QString models = home + QStringLiteral("/../models");
        EXPECT_TRUE(prepareReadyInstall(home, models));
        env.insert(QStringLiteral("VELKARION_MODEL_HOME"), models);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(qEnvironmentVariable("VELKARION_APP"), {});
    }
    ~AppProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // Asks the app to end as the desktop session would, and returns its exit code.
    int terminate()
    {
        ::kill(pid_t(process.processId()), SIGTERM);
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return process.exitCode();
    }
    QProcess process;
};

bool fileContains(const QString &path, const QByteArray &needle)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(needle);
}

} // namespace

TEST(AppProcess, FirstStartWritesItsFilesAndQuitsInOrder)
{
    QTemporaryDir temp;
    const QString home = temp.filePath(QStringLiteral("fresh/home"));
    const QString log = home + QStringLiteral("/logs/app.log");
    AppProcess app(home);
    ASSERT_TRUE(app.process.waitForStarted(30000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(home + QStringLiteral("/config.json")); }, 30000));
    ASSERT_TRUE(fileContains(log, "  start  velkarion 1.0.10.0\n"));
    // The key of this run's servers, for velkarion-cli: the owner's alone.
    const QString keyFile = home + QStringLiteral("/server.key");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(keyFile); }, 30000));
    const QString key = QString::fromLatin1(readFile(keyFile));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}\n$")).match(key).hasMatch());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(keyFile) & others, QFileDevice::Permissions());

    EXPECT_EQ(app.terminate(), 0);
    EXPECT_TRUE(fileContains(log, "  quit  requested\n"));
    // Left in place: it opens no server once this run's have stopped.
    EXPECT_TRUE(QFileInfo::exists(keyFile));
    const std::optional<core::Json> prefs = core::decodeJson(readFile(home + QStringLiteral("/preferences.json")));
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->size(), 1u);
    EXPECT_TRUE(prefs->contains("feedback.first_launch"));
    EXPECT_EQ(readFile(home + QStringLiteral("/config.json")),
              core::encodeJsonFile(core::encodeConfig(core::defaultConfig(home, QSysInfo::machineHostName()))));
}

TEST(AppProcess, ABrokenConfigKeepsTheAppOnItsFailureScreen)
{
    QTemporaryDir temp;
    const QString home = temp.path();
    const QByteArray broken = "{\"lanes\": [{\"model_tag\": \"a\", \"port\": 22}]}";
    writeFile(home + QStringLiteral("/config.json"), broken);
    AppProcess app(home);
    ASSERT_TRUE(app.process.waitForStarted(30000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return fileContains(home + QStringLiteral("/logs/app.log"), "  start  "); }, 30000));
    EXPECT_EQ(app.terminate(), 0);
    EXPECT_EQ(readFile(home + QStringLiteral("/config.json")), broken);
}
