#include "core/json.h"

#include "test_support.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <signal.h>
#include <thread>

using namespace velkarion::core;
using namespace velkarion::test;

// A process killed in the middle of writing must leave the previous or the new file, whole.
TEST(CrashSafety, PreferencesSurviveSigkillDuringWrites)
{
    const QString writer = qEnvironmentVariable("PREFS_WRITER");
    ASSERT_FALSE(writer.isEmpty());
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("preferences.json"));
    QRandomGenerator random(20261216);
    long lastCounter = -1;
    for (int round = 0; round < 60; ++round) {
        QProcess child;
        child.start(writer, {temp.path()});
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForReadyRead(10000));
        ASSERT_EQ(child.readLine().trimmed(), QByteArray("ready"));
        // The random moment of death, not a wait for anything.
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(20000)));
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));

        const std::optional<Json> value = decodeJson(readFile(path));
        ASSERT_TRUE(value && value->is_object()) << "round " << round;
        ASSERT_TRUE(value->contains("last.lang")) << "round " << round;
        const long counter = (*value)["counter"].get<long>();
        const Json &payload = (*value)["payload"];
        EXPECT_EQ(payload.get<std::string>().size(), std::size_t(counter % 7) * 1500);
        lastCounter = counter;
    }
    EXPECT_GE(lastCounter, 0);
}
