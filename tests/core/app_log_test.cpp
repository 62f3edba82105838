#include "core/app_log.h"

#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace velkarion::core;
using namespace velkarion::test;

namespace {

class AppLogTest : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    QString logs = temp.filePath(QStringLiteral("logs"));
    AppLog log = AppLog::openLog(logs);
};

const QString kTime = QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?");

} // namespace

TEST_F(AppLogTest, OpeningTouchesNothing)
{
    EXPECT_EQ(log.path(), logs + QStringLiteral("/app.log"));
    EXPECT_FALSE(QFileInfo::exists(logs));
}

TEST_F(AppLogTest, EntriesAreTimeEventDetailAndOptionalStack)
{
    log.write(QStringLiteral("start"), QStringLiteral("velkarion 1.0.10.0"));
    log.write(QStringLiteral("uncaught"), QStringLiteral("boom 한"), QStringLiteral("#0 a\n#1 b"));
    log.write(QStringLiteral("quit"), QStringLiteral("requested"));
    const QString text = QString::fromUtf8(readFile(log.path()));
    const QRegularExpression expected(QStringLiteral("^%1  start  velkarion 1\\.0\\.10\\.0\\n"
                                                     "%1  uncaught  boom 한\\n#0 a\\n#1 b\\n"
                                                     "%1  quit  requested\\n$")
                                          .arg(kTime));
    EXPECT_TRUE(expected.match(text).hasMatch()) << text.toStdString();
}

TEST_F(AppLogTest, RotatesOnlyAboveTheLimit)
{
    struct Case
    {
        qint64 size;
        bool rotates;
    } cases[] = {{AppLog::kRotateBytes - 1, false}, {AppLog::kRotateBytes, false}, {AppLog::kRotateBytes + 1, true}};
    for (const Case &c : cases) {
        QDir(logs).removeRecursively();
        QDir().mkpath(logs);
        writeFile(log.path() + QStringLiteral(".1"), "older generation");
        const QByteArray old(c.size, 'x');
        writeFile(log.path(), old);
        log.write(QStringLiteral("quit"), QStringLiteral("requested"));
        const QByteArray now = readFile(log.path());
        if (c.rotates) {
            EXPECT_EQ(readFile(log.path() + QStringLiteral(".1")), old) << c.size;
            EXPECT_TRUE(now.endsWith("  quit  requested\n"));
            EXPECT_LT(now.size(), 100);
        } else {
            EXPECT_EQ(readFile(log.path() + QStringLiteral(".1")), QByteArray("older generation")) << c.size;
            EXPECT_TRUE(now.startsWith(old));
            EXPECT_GT(now.size(), old.size());
        }
    }
}

TEST_F(AppLogTest, RecreatesADeletedFolder)
{
    log.write(QStringLiteral("a"), QStringLiteral("1"));
    ASSERT_TRUE(QDir(logs).removeRecursively());
    log.write(QStringLiteral("b"), QStringLiteral("2"));
    EXPECT_TRUE(readFile(log.path()).contains("  b  2\n"));
}

TEST_F(AppLogTest, AFileThatCannotBeWrittenLosesTheEntryQuietly)
{
    // A folder in the file's place cannot be opened for appending, even by root.
    ASSERT_TRUE(QDir().mkpath(log.path()));
    log.write(QStringLiteral("quit"), QStringLiteral("requested"));
    EXPECT_TRUE(QFileInfo(log.path()).isDir());

    // So does a log whose folder cannot be made.
    writeFile(temp.filePath(QStringLiteral("blocker")), "x");
    AppLog(temp.filePath(QStringLiteral("blocker/app.log"))).write(QStringLiteral("e"), QStringLiteral("d"));
    AppLog().write(QStringLiteral("e"), QStringLiteral("d"));
}
