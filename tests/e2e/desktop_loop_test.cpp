// The real velkarion executable on a private X desktop with a window manager, against another
// application with a text field: the whole loop from a selection to the replaced text, and one
// instance per data folder.
#include "accessible.h"
#include "desktop_test.h"

#include "core/json.h"
#include "engines/server_supervisor.h"
#include "ready_install.h"
#include "test_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <X11/keysym.h>

#include <gtest/gtest.h>

using namespace velkarion;
using namespace velkarion::e2e;
using velkarion::test::readFile;
using velkarion::test::writeFile;

namespace {

// Every awaited event gets this long; a loaded machine may be slow, a broken app never arrives.
constexpr int kWaitMs = 60000;

const QStringList kReplyChunks { QStringLiteral("tiny "), QStringLiteral("blue") };
const QString kReply = kReplyChunks.join(QString());

bool waitFor(const std::function<bool()> &done)
{
    return QTest::qWaitFor(done, kWaitMs);
}

auto labelContaining(const QString &part)
{
    return [part](const Accessible &node) {
        return node.role() == QLatin1String("label") && node.name().contains(part)
            && node.has(Accessible::State::Showing);
    };
}

bool isInput(const Accessible &node)
{
    return node.role() == QLatin1String("text") && node.has(Accessible::State::Editable)
        && node.has(Accessible::State::Showing);
}

// The one lane's result card; the input is read-only too while its request runs.
bool isCardText(const Accessible &node)
{
    return node.role() == QLatin1String("text") && node.name().startsWith(QLatin1String("Model 1"))
        && node.has(Accessible::State::Showing);
}

bool isReplaceButton(const Accessible &node)
{
    return node.role() == QLatin1String("push button") && node.name() == QLatin1String("Replace")
        && node.has(Accessible::State::Showing);
}

// What the window says, for a failure's message.
QString shownLabels(const Accessible &window)
{
    QStringList names;
    window.find([&](const Accessible &node) {
        if (node.role() == QLatin1String("label") && node.has(Accessible::State::Showing))
            names << node.name();
        if (node.role() == QLatin1String("text"))
            names << QStringLiteral("[%1: %2]").arg(node.name(), node.text());
        return false;
    });
    return names.join(QStringLiteral(" | "));
}

bool processRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end >= 0 && end + 2 < line.size() && line[end + 2] != 'Z' && line[end + 2] != 'X';
}

class DesktopLoopTest : public DesktopTest
{
protected:
    void setUpOnDesktop() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(modelHome.isValid());
        ASSERT_TRUE(test::prepareReadyInstall(home.path(), modelHome.path()));
        writeFile(path("model.gguf"), "GGUF");
        core::Json chunks = core::Json::array();
        for (const QString &chunk : kReplyChunks)
            chunks.push_back(chunk.toStdString());
        const core::Json script = { { "responses", core::Json::array({ { { "chunks", chunks } } }) } };
        writeFile(path("script.json"), QByteArray::fromStdString(script.dump()));
        const core::Json lane = { { "model_tag", "fake-model" },
            { "engine",
                { { "kind", "llama_server" }, { "model_path", path("model.gguf").toStdString() },
                    { "port", engines::freePort() } } } };
        const core::Json config = { { "lanes", core::Json::array({ lane }) },
            { "llama_server", qEnvironmentVariable("FAKE_LLAMA_SERVER").toStdString() },
            { "data_repo", path("records").toStdString() }, { "machine_id", "test-machine" },
            { "blind", true },
            // A file without a shortcut gets Alt+Shift+Space; the new-file default is spelled out.
            { "hotkey", { { "virtualKey", 87 }, { "option", true }, { "shift", true } } } };
        writeFile(path("config.json"), QByteArray::fromStdString(config.dump(2)));
        writeFile(path("preferences.json"),
                  R"({"feedback.first_launch": "2026-01-01T00:00:00Z", "last.target": "plain",
                      "last.format": "text"})");
    }

    void TearDown() override
    {
        // The app's own quit sequence, so its server ends with it.
        for (QProcess *process : { &first, &second }) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(kWaitMs)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    QString path(const QString &name) const { return home.filePath(name); }

    void startApp(QProcess &app)
    {
        QProcessEnvironment env = desktopEnvironment();
        env.insert(QStringLiteral("VELKARION_HOME"), home.path());
        env.insert(QStringLiteral("VELKARION_MODEL_HOME"), modelHome.path());
        env.insert(QStringLiteral("FAKE_LLAMA_SCRIPT"), path("script.json"));
        env.insert(QStringLiteral("FAKE_LLAMA_LOG"), path("requests.log"));
        env.insert(QStringLiteral("FAKE_LLAMA_STARTS"), path("starts.log"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.remove(QStringLiteral("LANGUAGE"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(qEnvironmentVariable("VELKARION_APP"), {});
        ASSERT_TRUE(app.waitForStarted(kWaitMs)) << app.errorString().toStdString();
    }

    // The first instance started, and its window on the accessibility bus once its model is
    // ready.
    void startReady(Accessible &window)
    {
        ASSERT_NO_FATAL_FAILURE(startApp(first));
        ASSERT_TRUE(waitFor([&] {
            window = Accessible::applicationOf(first.processId());
            return window.isValid();
        })) << "the app never appeared on the accessibility bus";
        QString shown;
        ASSERT_TRUE(waitFor([&] {
            shown = window.find(labelContaining(QStringLiteral("Model 1: "))).name();
            return shown.contains(QStringLiteral("Model 1: ready"));
        })) << shown.toStdString();
    }

    // The process ids of the model servers started so far.
    QList<qint64> serverStarts() const
    {
        QList<qint64> pids;
        for (const QByteArray &line : readFile(path("starts.log")).split('\n')) {
            if (line.startsWith("start "))
                pids << line.mid(6).toLongLong();
        }
        return pids;
    }

    // Another application in front, its field holding a selection.
    void selectInAnotherApp(TextTarget &target)
    {
        ASSERT_NO_FATAL_FAILURE(startTarget(target));
        prepare(target, QStringLiteral("line"), QStringLiteral("hello big world"), 6, 9, kWaitMs);
    }

    QTemporaryDir home;
    QTemporaryDir modelHome;
    QProcess first;
    QProcess second;
};

} // namespace

TEST_F(DesktopLoopTest, ASelectionIsCapturedRewrittenAndReplacedInItsField)
{
    Accessible window;
    ASSERT_NO_FATAL_FAILURE(startReady(window));

    TextTarget target;
    ASSERT_NO_FATAL_FAILURE(selectInAnotherApp(target));

    // The global shortcut brings the app forward with the selection as its input; the run starts
    // by itself and streams into the card.
    keyboard.shortcut();
    QString input;
    ASSERT_TRUE(waitFor([&] {
        input = window.find(isInput).text();
        return input == QLatin1String("big");
    })) << "input: " << input.toStdString() << "\nlabels: " << shownLabels(window).toStdString() << "\ntarget: " << target.fieldText(QStringLiteral("line")).toStdString();
    const quint32 appWindow = keyboard.windowOf(first.processId());
    EXPECT_TRUE(waitFor([&] { return keyboard.activeWindow() == appWindow; }));
    QString card;
    ASSERT_TRUE(waitFor([&] {
        card = window.find(isCardText).text();
        return card == kReply;
    })) << "card: " << card.toStdString() << "\nlabels: " << shownLabels(window).toStdString();
    EXPECT_TRUE(readFile(path("requests.log")).contains("big"));

    // Replace, enabled once the run has finished, puts the result into the same field.
    Accessible replace;
    ASSERT_TRUE(waitFor([&] {
        replace = window.find(isReplaceButton);
        return replace.has(Accessible::State::Enabled);
    }));
    ASSERT_TRUE(replace.doAction(QStringLiteral("Press")));
    QString field;
    EXPECT_TRUE(eventually([&] {
        field = target.fieldText(QStringLiteral("line"));
        return field == QStringLiteral("hello ") + kReply + QStringLiteral(" world");
    }, kWaitMs)) << "field: " << field.toStdString();
    EXPECT_EQ(target.clipboard(), kReply);
    EXPECT_EQ(keyboard.activeWindow(), target.window);
}

TEST_F(DesktopLoopTest, ASecondStartShowsTheFirstAndEndsWithOneModelServer)
{
    Accessible window;
    ASSERT_NO_FATAL_FAILURE(startReady(window));
    quint32 appWindow = 0;
    ASSERT_TRUE(waitFor([&] {
        appWindow = keyboard.windowOf(first.processId());
        return appWindow != 0 && keyboard.wmState(appWindow) == 1;
    }));
    keyboard.iconify(appWindow);
    ASSERT_TRUE(waitFor([&] { return keyboard.wmState(appWindow) == 3; })) << "the window was not minimized";

    ASSERT_NO_FATAL_FAILURE(startApp(second));
    ASSERT_TRUE(second.waitForFinished(kWaitMs)) << "the second start did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    EXPECT_TRUE(waitFor([&] { return keyboard.wmState(appWindow) == 1 && keyboard.activeWindow() == appWindow; }))
        << "the first window was not shown";
    EXPECT_EQ(first.state(), QProcess::Running);
    const QList<qint64> servers = serverStarts();
    ASSERT_EQ(servers.size(), 1);
    EXPECT_TRUE(processRuns(servers.first()));
}

TEST_F(DesktopLoopTest, TheShortcutWithSettingsInFrontNeverCapturesVelkarion)
{
    Accessible window;
    ASSERT_NO_FATAL_FAILURE(startReady(window));
    TextTarget target;
    ASSERT_NO_FATAL_FAILURE(selectInAnotherApp(target));
    keyboard.shortcut();
    ASSERT_TRUE(waitFor([&] { return window.find(isCardText).text() == kReply; }))
        << "labels: " << shownLabels(window).toStdString();

    // Settings opens in a window of its own, in front.
    const quint32 appWindow = keyboard.windowOf(first.processId());
    ASSERT_TRUE(waitFor([&] { return keyboard.activeWindow() == appWindow; }));
    keyboard.chord({ XK_Control_L, XK_comma });
    ASSERT_TRUE(waitFor([&] {
        const quint32 active = keyboard.activeWindow();
        return active != 0 && active != appWindow && active != target.window;
    })) << "Settings did not come to the front";

    // The earlier source is asked for and, not being in front, refused: nothing is read from
    // Velkarion's own settings.
    keyboard.shortcut();
    EXPECT_TRUE(waitFor([&] {
        return window.find(labelContaining(QStringLiteral("Could not safely capture the source app"))).isValid();
    })) << "labels: " << shownLabels(window).toStdString();
    EXPECT_EQ(window.find(isInput).text(), QStringLiteral("big"));
}
