#include "test_support.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace velkarion::test;

TEST(ErrorHooks, QtErrorsAndUncaughtExceptionsReachTheLogWithTheirStacks)
{
    QTemporaryDir temp;
    const QString log = temp.filePath(QStringLiteral("logs/app.log"));
    QProcess probe;
    probe.start(qEnvironmentVariable("ERROR_HOOKS_PROBE"), {log});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::CrashExit); // the default handling still ends it
    // Qt's own handler still printed the message.
    EXPECT_TRUE(probe.readAllStandardError().contains("something broke in Qt"));

    const QString text = QString::fromUtf8(readFile(log));
    const QRegularExpression qtEntry(QStringLiteral("^\\S+  qt  something broke in Qt\\n#0 "),
                                     QRegularExpression::MultilineOption);
    const QRegularExpression uncaught(QStringLiteral("^\\S+  uncaught  unhandled failure\\n#0 "),
                                      QRegularExpression::MultilineOption);
    EXPECT_TRUE(qtEntry.match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(uncaught.match(text).hasMatch()) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("  qt  ")), text.indexOf(QStringLiteral("  uncaught  ")));
}
