/*
 * Runs the application lifecycle against a real window and a temporary data folder, from first
 * start through failures to quitting. A test may place files or hooks first, then runs the start
 * to its end and judges it by the stage, the page on show, and the files and log on disk. Quitting
 * leads from a closed window or a direct request through the added quit steps to the window's quit
 * signal, which a spy counts.
 */
#include "core/app_config.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/lifecycle.h"
#include "ui/placeholder_main_page.h"
#include "ui/shell_window.h"
#include "ui/start_failure_page.h"

#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QCoroTimer>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace velkarion;
using namespace velkarion::test;

namespace {

// The order of the fields matters, since each is built from those above it: the home path needs
// the temporary folder, the variable needs the path, and the lifecycle and the spy need the
// window.
class LifecycleTest : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    // Several levels that do not exist yet, so a first start has to create the whole path.
    QString home = temp.filePath(QStringLiteral("not/yet/there"));
    ScopedEnv env{"VELKARION_HOME", home.toUtf8()};
    ui::ShellWindow window;
    core::AppLifecycle lifecycle{window};
    QSignalSpy quits{&window, &ui::ShellWindow::applicationQuitRequested};

    void SetUp() override
    {
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle.
        window.setCloseHandler([this] { lifecycle.requestQuit(); });
        window.show();
    }
    QString path(const QString &name) const { return home + QLatin1Char('/') + name; }
    QString log() const { return QString::fromUtf8(readFile(path(QStringLiteral("logs/app.log")))); }
    // Gives an empty string when another page is open, so a text check fails instead of crashing.
    QString failureText() const
    {
        auto *page = qobject_cast<ui::StartFailurePage *>(window.currentPage());
        return page ? page->text() : QString();
    }
    void start() { runTask(lifecycle.start()); }
};

} // namespace

TEST_F(LifecycleTest, FirstStartCreatesPreferencesConfigAndLog)
{
    start();
    EXPECT_EQ(lifecycle.stage(), core::AppLifecycle::Stage::Running);
    EXPECT_EQ(window.currentPage()->objectName(), QStringLiteral("placeholderMainPage"));

    const QString prefs = QString::fromUtf8(readFile(path(QStringLiteral("preferences.json"))));
    // Covers the whole file, including its two-space layout: a single key with a UTC time that has
    // three or six decimals.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(
                    "^\\{\\n  \"feedback.first_launch\": \"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?Z\"\\n\\}$"))
                    .match(prefs)
                    .hasMatch())
        << prefs.toStdString();
    EXPECT_EQ(readFile(path(QStringLiteral("config.json"))),
              core::encodeJsonFile(core::encodeConfig(core::defaultConfig(home, QSysInfo::machineHostName()))));
    EXPECT_TRUE(log().contains(QStringLiteral("  start  velkarion 1.0.10.0\n")));

    // A second start keeps the recorded first launch and the configuration.
    const QByteArray prefsBytes = readFile(path(QStringLiteral("preferences.json")));
    // A new lifecycle on the same folder plays the part of the next run of the program.
    core::AppLifecycle again(window);
    runTask(again.start());
    EXPECT_EQ(readFile(path(QStringLiteral("preferences.json"))), prefsBytes);
    EXPECT_EQ(again.stage(), core::AppLifecycle::Stage::Running);
}

TEST_F(LifecycleTest, ABadConfigShowsTheFailureAndIsLeftAlone)
{
    const struct
    {
        QByteArray file;
        QString error;
    } cases[] = {
        {"{\n  \"lanes\": [", QStringLiteral("config.json is not valid JSON (line 2, column 13)")},
        {R"({"lanes": [], "llama_server": "x", "data_repo": "y", "machine_id": "z"})",
         QStringLiteral("Use 1–26 models with distinct tags and ports")},
        {R"({"lanes": [{"model_tag": "a", "engine": {"kind": "gpt"}}]})",
         QStringLiteral("Unknown engine kind: gpt")},
    };
    QDir().mkpath(home);
    for (const auto &c : cases) {
        writeFile(path(QStringLiteral("config.json")), c.file);
        core::AppLifecycle failing(window);
        runTask(failing.start());
        EXPECT_EQ(failing.stage(), core::AppLifecycle::Stage::Failed);
        EXPECT_EQ(failureText(), QStringLiteral("Velkarion could not start.\n\n%1\n\nSettings: %2\n"
                                                "Existing settings have not been overwritten.")
                                     .arg(c.error, path(QStringLiteral("config.json"))));
        // The bytes must be unchanged, and the missing .tmp file shows that no half-done save was
        // left behind.
        EXPECT_EQ(readFile(path(QStringLiteral("config.json"))), c.file);
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("config.json.tmp"))));
    }
}

TEST_F(LifecycleTest, APreferenceOfTheWrongTypeStopsStartBeforeAnyWrite)
{
    QDir().mkpath(home);
    // The number is in quotes, so it is a string where an integer is required.
    const QByteArray prefs = R"({"last.tone.ko": "2"})";
    writeFile(path(QStringLiteral("preferences.json")), prefs);
    start();
    EXPECT_EQ(lifecycle.stage(), core::AppLifecycle::Stage::Failed);
    EXPECT_TRUE(failureText().contains(QStringLiteral("Preference last.tone.ko must be an integer")));
    // The file named is the one at fault, not config.json.
    EXPECT_TRUE(failureText().contains(QStringLiteral("Settings: ") + path(QStringLiteral("preferences.json"))))
        << failureText().toStdString();
    EXPECT_EQ(readFile(path(QStringLiteral("preferences.json"))), prefs);
    // The folder still holds nothing else: no config and no logs folder, so the preferences are
    // checked before anything is created.
    EXPECT_EQ(QDir(home).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("preferences.json")});
}

TEST_F(LifecycleTest, AFailureBeforeTheDataFolderShowsThePlaceholder)
{
    // A plain file where a parent folder should be makes it impossible to create "file/sub". The
    // lifecycle already exists when the variable changes, so this works only because the folder is
    // looked up during start().
    writeFile(temp.filePath(QStringLiteral("file")), "x");
    ScopedEnv blocked("VELKARION_HOME", temp.filePath(QStringLiteral("file/sub")).toUtf8());
    start();
    EXPECT_EQ(lifecycle.stage(), core::AppLifecycle::Stage::Failed);
    EXPECT_TRUE(failureText().contains(QStringLiteral("Settings: (data folder not found)\n")));
    EXPECT_EQ(window.currentPage()->findChild<QLabel *>()->textInteractionFlags()
                  & Qt::TextSelectableByMouse,
              Qt::TextSelectableByMouse);
    EXPECT_EQ(window.currentPage()->layout()->contentsMargins(), QMargins(32, 32, 32, 32));

    // Closing the window now ends the process at once.
    window.close();
    EXPECT_EQ(quits.count(), 1);
}

TEST_F(LifecycleTest, AFailureInTheRunningStepsShowsTheFailureAndIsLogged)
{
    bool serversStarted = false;
    lifecycle.setRunningSteps([]() -> QCoro::Task<void> {
        // The short sleep suspends the task first, so the error comes out of a resumed coroutine
        // and not straight from the call.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw core::StateError(QStringLiteral("The server key is already in use"));
    });
    lifecycle.setServerStart([&serversStarted] { serversStarted = true; });
    start();
    EXPECT_EQ(lifecycle.stage(), core::AppLifecycle::Stage::Failed);
    EXPECT_TRUE(failureText().contains(QStringLiteral("The server key is already in use\n\nSettings: ")
                                       + path(QStringLiteral("config.json"))))
        << failureText().toStdString();
    // Servers start only after the running steps have succeeded.
    EXPECT_FALSE(serversStarted);
    EXPECT_TRUE(log().contains(QStringLiteral("  start-failed  The server key is already in use\n")));

    // Ctrl+W leaves the failure page as it leaves the main page.
    QTest::keyClick(window.currentPage(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(quits.count(), 1);
}

TEST_F(LifecycleTest, TheRunningStepsRereadAndWriteThePreferencesBeforeTheMainWindow)
{
    QStringList order;
    // Runs after the first read of the preferences. It puts a changed file in place, so only the
    // reread can bring in "ko".
    lifecycle.setRunningSteps([&]() -> QCoro::Task<void> {
        // Changed by someone else between the first read and the running steps.
        writeFile(path(QStringLiteral("preferences.json")),
                  R"({"feedback.first_launch": "2026-01-01T00:00:00Z", "uiLanguage": "ko"})");
        co_await lifecycle.rereadPreferences();
        order << window.currentPage()->objectName();
    });
    lifecycle.setServerStart([&] { order << window.currentPage()->objectName(); });
    start();
    ASSERT_EQ(lifecycle.stage(), core::AppLifecycle::Stage::Running);
    // The steps run while the loading page is up, and the server start follows once the main page
    // is open.
    EXPECT_EQ(order, (QStringList{QStringLiteral("loadingPage"), QStringLiteral("placeholderMainPage")}));
    EXPECT_EQ(lifecycle.uiLanguage(), QStringLiteral("ko"));
    EXPECT_EQ(lifecycle.preferences().uiLanguage(), QStringLiteral("ko"));
    // Written back in the file's own layout.
    EXPECT_EQ(readFile(path(QStringLiteral("preferences.json"))),
              QByteArray("{\n  \"feedback.first_launch\": \"2026-01-01T00:00:00Z\",\n  \"uiLanguage\": \"ko\"\n}"));
}

TEST_F(LifecycleTest, QuitLogsDrainsAndEndsTheProcess)
{
    start();
    QStringList order;
    lifecycle.addQuitStep([&order]() -> QCoro::Task<void> {
        order << QStringLiteral("step");
        co_return;
    });
    window.close();
    // Neither this step nor the rest of the quit has to wait, so everything is done by the time
    // close() returns and no event loop is needed.
    EXPECT_EQ(order, QStringList{QStringLiteral("step")});
    EXPECT_EQ(quits.count(), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("  quit  requested\n")));
}

TEST_F(LifecycleTest, ASecondQuitWhileTheFirstRunsIsIgnored)
{
    start();
    QTimer gate;
    gate.setSingleShot(true);
    // A timer of 0 ms fires only when the event loop runs, so the first quit is still suspended
    // when the second is requested.
    lifecycle.addQuitStep([&gate]() -> QCoro::Task<void> {
        gate.start(0);
        co_await &gate;
    });
    auto first = lifecycle.requestQuit();
    EXPECT_TRUE(lifecycle.quitting());
    runTask(lifecycle.requestQuit());
    // Only now is the first request run to its end; the single signal and single log line below
    // show that the second added nothing.
    runTask(std::move(first));
    EXPECT_EQ(quits.count(), 1);
    EXPECT_EQ(log().count(QStringLiteral("  quit  requested\n")), 1);
}

TEST_F(LifecycleTest, AFailedQuitReportsKeepsTheWindowAndCanBeRetried)
{
    start();
    bool fail = true;
    lifecycle.addQuitStep([&fail]() -> QCoro::Task<void> {
        if (fail)
            throw core::IoError(QStringLiteral("disk full"));
        co_return;
    });
    runTask(lifecycle.requestQuit());
    // The flag must be cleared after a failure, or the retry below would be ignored as a second
    // quit.
    EXPECT_FALSE(lifecycle.quitting());
    EXPECT_EQ(quits.count(), 0);
    EXPECT_TRUE(log().contains(QStringLiteral("  quit-failed  disk full\n")));
    auto *page = qobject_cast<ui::PlaceholderMainPage *>(window.currentPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status(), QStringLiteral("Could not save: disk full"));

    fail = false;
    runTask(lifecycle.requestQuit());
    EXPECT_EQ(quits.count(), 1);
    // Both attempts are logged as requested, though only the second one ended in a quit.
    EXPECT_EQ(log().count(QStringLiteral("  quit  requested\n")), 2);
}
