/*
 * Drives a ServerSupervisor against a scripted fake llama server and checks the statuses, ports,
 * processes and engine answers that result. The fixture shortens the global timings, writes the
 * fake server's script to a file and gives the lane a free port; a test then changes script or
 * config before it calls startAll. Starts and stops are coroutines that advance only while the
 * event loop runs, so tests either run them to the end or hold the task and wait for a condition
 * in between. A held start task is finished before its test ends. Later tests add a second
 * supervisor on the same logs folder to check how processes share one server.
 */
#include "engines/engine_for.h"
#include "engines/engine_timings.h"
#include "engines/http_get.h"
#include "engines/server_supervisor.h"

#include "fake_server.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>

using namespace velkarion;
using namespace velkarion::engines;
using namespace velkarion::test;
using core::Json;
using namespace std::chrono_literals;

namespace {

// True once the process is gone (or only a zombie nobody reaped).
bool processGone(qint64 pid)
{
    // The state letter follows the command name, which is in parentheses and may itself contain
    // spaces or parentheses. For "12 (a) b) Z 1" the last ')' is at index 7, and two further on is
    // the Z.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    // An empty read gives close = -1 and counts as still running, so a caller that polls simply
    // asks again.
    return close > 0 && text.mid(close + 2, 1) == "Z";
}

// One supervisor with a single lane, "gemma", in a temporary folder of its own. The supervisor is
// built before SetUp fills the config, and tests change the config between starts, so it has to
// see the live object and not a copy.
class SupervisorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The timings are shared by the whole test program. They are saved whole, so a test may
        // change further ones and TearDown still restores them.
        saved = engineTimings();
        engineTimings().healthPoll = 50ms;
        engineTimings().health = 500ms;
        engineTimings().probe = 500ms;
        // Must stay well above the load times of scripts that should succeed and far below the
        // 60000 ms of those that should not.
        engineTimings().loadLimit = 5000ms;
        engineTimings().readyWait = 30000ms;
        // The file only has to exist for the lane to get past the missing model check; the fake
        // server loads no real model.
        writeFile(modelPath(), "GGUF");
        setScript(Json::object());
        config.llamaServer = FakeServer::program();
        config.lanes = {lane(QStringLiteral("gemma"), freePort())};
    }
    void TearDown() override
    {
        // Servers are stopped while the short timings still hold and before the temporary folder
        // with their logs is removed.
        runTask(supervisor.stopAll());
        engineTimings() = saved;
    }

    QString modelPath() const { return temp.filePath(QStringLiteral("model.gguf")); }
    QString logs() const { return temp.filePath(QStringLiteral("logs")); }
    core::Lane lane(const QString &tag, int port) const
    {
        return core::Lane{tag, core::EngineSpec::llamaServer(modelPath(), port), std::nullopt};
    }
    // The configured port. It does not change when the supervisor moves the lane; portOverride
    // tells the new one.
    int port() const { return config.lanes[0].engine.port; }
    void setScript(const Json &script)
    {
        writeFile(temp.filePath(QStringLiteral("script.json")), core::encodeJsonFile(script));
    }
    QString status(const QString &tag = QStringLiteral("gemma")) const
    {
        // The placeholder keeps a lane without a status apart from one whose status is empty.
        return supervisor.statusOf(tag).value_or(QStringLiteral("(none)"));
    }
    QStringList statuses() const
    {
        QStringList texts;
        // The signal carries the lane's tag first and the text second. The tag is dropped, so the
        // list is only clear while one lane is in use.
        for (const auto &args : spy)
            texts << args.at(1).toString();
        return texts;
    }
    QString serverLog(int p) const
    {
        // Logs are named after the port a server was started on, so a lane that moved has a log
        // under each port it tried.
        return QString::fromUtf8(readFile(QStringLiteral("%1/%2.server.log").arg(logs()).arg(p)));
    }
    // Runs the event loop while it waits, which is what lets pending starts, stops and exit
    // notices move on. Gives false after 20 seconds.
    bool await(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 20000); }

    // The order of these members matters: the script path and the logs path need temp, the
    // supervisor needs config, and the spy needs the supervisor. Destruction runs the other way,
    // so the folder outlives the supervisor.
    EngineTimings saved;
    QTemporaryDir temp;
    ScopedEnv script{"FAKE_LLAMA_SCRIPT", temp.filePath(QStringLiteral("script.json")).toUtf8()};
    core::AppConfig config;
    ServerSupervisor supervisor{config, logs()};
    QSignalSpy spy{&supervisor, &ServerSupervisor::statusChanged};
};

} // namespace

// The list begins with the requested count and goes on with those of 32, 16 and 0 that are
// smaller. A request for 20 therefore skips 32, and 32 itself is not listed twice.
TEST(GpuFallback, Lists)
{
    EXPECT_EQ(gpuFallback(99), (QList<int>{99, 32, 16, 0}));
    EXPECT_EQ(gpuFallback(33), (QList<int>{33, 32, 16, 0}));
    EXPECT_EQ(gpuFallback(32), (QList<int>{32, 16, 0}));
    EXPECT_EQ(gpuFallback(20), (QList<int>{20, 16, 0}));
    EXPECT_EQ(gpuFallback(16), (QList<int>{16, 0}));
    EXPECT_EQ(gpuFallback(1), (QList<int>{1, 0}));
    EXPECT_EQ(gpuFallback(0), (QList<int>{0}));
    // A negative count is tried as it is, with no smaller one after it.
    EXPECT_EQ(gpuFallback(-1), (QList<int>{-1}));
}


TEST(ServerKey, Is64HexDigitsAndStable)
{
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(serverKey()).hasMatch());
    // Servers are started with this key and clients send it later, so it must not change between
    // calls.
    EXPECT_EQ(serverKey(), serverKey());
}

TEST_F(SupervisorTest, StartsWithTheExactCommandLineAndAnswers)
{
    runTask(supervisor.startAll());
    ASSERT_EQ(status(), QStringLiteral("ready"));
    EXPECT_EQ(supervisor.processIds().size(), 1);
    // A successful start announces "ready" twice, so lists of expected statuses end with it twice.
    EXPECT_EQ(statuses(), (QStringList{QStringLiteral("starting"), QStringLiteral("ready"), QStringLiteral("ready")}));
    // The line break at the end of the expected text makes sure that no further argument follows
    // the last one.
    EXPECT_TRUE(serverLog(port()).contains(
        QStringLiteral("fake-llama-server args: -m %1 -c 4096 -np 1 -ngl 99 --jinja --reasoning off --port %2 "
                       "--host 127.0.0.1 --no-webui --cache-ram 256\n")
            .arg(modelPath())
            .arg(port())));
    // The server demands this run's key, which our clients send.
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port());
    EXPECT_TRUE(runTask(probeAuthorized(base + QStringLiteral("/props"), serverKey())));
    // Without this check a server that ignores keys would pass the line above as well.
    EXPECT_FALSE(runTask(probeAuthorized(base + QStringLiteral("/props"), QStringLiteral("x"))));

    const LaneEngine engine = engineFor(supervisor, config, config.lanes[0]);
    const GenerationResult result = runTask(engine(ChatPrompt{QStringLiteral("s"), QStringLiteral("u")}, {}, {}));
    EXPECT_EQ(result.text, QStringLiteral("Hello"));
    EXPECT_FALSE(result.error);

    runTask(supervisor.stopAll());
    EXPECT_EQ(status(), QStringLiteral("stopped"));
    EXPECT_TRUE(supervisor.processIds().isEmpty());
}

TEST_F(SupervisorTest, GpuFallbackTriesFewerLayersUntilOneLoads)
{
    // The fake server fails to load when given more layers than failAbove. With 99 and 15, the
    // counts 99, 32 and 16 all fail and 0 loads; with 99 and 40, only 99 fails and 32 loads.
    struct Case
    {
        int gpuLayers;
        int failAbove;
        QList<int> tried;
    } cases[] = {{99, 15, {99, 32, 16, 0}}, {20, 0, {20, 16, 0}}, {0, 0, {0}}, {99, 40, {99, 32}}};
    for (const Case &c : cases) {
        runTask(supervisor.stopAll());
        // Logs of the previous case would otherwise satisfy the search for "-ngl" values below.
        QDir(logs()).removeRecursively();
        // Cleared after the stop, so that statuses the stop reports are not counted as part of
        // this start.
        spy.clear();
        config.gpuLayers = c.gpuLayers;
        config.lanes = {lane(QStringLiteral("gemma"), freePort())};
        setScript({{"load_ms", 200}, {"fail_if_ngl_above", c.failAbove}});
        runTask(supervisor.startAll());
        EXPECT_EQ(status(), QStringLiteral("ready")) << c.gpuLayers;
        EXPECT_EQ(supervisor.gpuLayersUsed(QStringLiteral("gemma")), c.tried.last());
        QStringList expected;
        for (int n : c.tried) {
            expected << QStringLiteral("starting");
            // Each count appears once in a list, so comparing with the last value is enough to
            // find the attempt that succeeds.
            if (n != c.tried.last())
                expected << QStringLiteral("Model start failed (GPU layers %1)").arg(n);
        }
        expected << QStringLiteral("ready") << QStringLiteral("ready");
        EXPECT_EQ(statuses(), expected) << c.gpuLayers;
        // A port freed by a crashed attempt may still be busy, and the lane then moves: read every log.
        QString log;
        for (const QString &name : QDir(logs()).entryList({QStringLiteral("*.server.log")}))
            log += QString::fromUtf8(readFile(QDir(logs()).filePath(name)));
        // The spaces on both sides keep a short number from matching the start of a longer one,
        // such as 1 in 16.
        for (int n : c.tried)
            EXPECT_TRUE(log.contains(QStringLiteral(" -ngl %1 ").arg(n))) << n;
    }
}

TEST_F(SupervisorTest, ACompatibleServerOnThePortIsUsedAsItIs)
{
    // Listens on the lane's port before the start, so the supervisor finds it there and launches
    // nothing. The lane keeps its configured port.
    FakeServer users(Json::object(), std::nullopt, port());
    runTask(supervisor.startAll());
    EXPECT_EQ(status(), QStringLiteral("external"));
    EXPECT_TRUE(supervisor.processIds().isEmpty());
    EXPECT_FALSE(supervisor.portOverride(QStringLiteral("gemma")));
}

TEST_F(SupervisorTest, AForeignServerOnThePortMovesTheLane)
{
    // This one is healthy but wants a different key, so it cannot serve the lane and a server of
    // our own is started on another port.
    FakeServer foreign(Json::object(), QStringLiteral("someone-elses-key"), port());
    runTask(supervisor.startAll());
    EXPECT_EQ(status(), QStringLiteral("ready"));
    const auto moved = supervisor.portOverride(QStringLiteral("gemma"));
    ASSERT_TRUE(moved);
    EXPECT_NE(*moved, port());
    // The lane in the config keeps its old port; effectiveLane gives a version with the port in
    // use.
    EXPECT_EQ(supervisor.effectiveLane(config.lanes[0]).engine.port, *moved);
    EXPECT_TRUE(runTask(checkHealth(QStringLiteral("http://127.0.0.1:%1").arg(*moved))));
    // Requests follow the lane to its new port.
    const GenerationResult result =
        runTask(engineFor(supervisor, config, config.lanes[0])(ChatPrompt{QStringLiteral("s"), QStringLiteral("u")}, {}, {}));
    EXPECT_EQ(result.text, QStringLiteral("Hello"));
    EXPECT_TRUE(foreign.requests().size() <= 2); // only its /health and /props
}

TEST_F(SupervisorTest, APortHeldBySomethingElseMovesTheLane)
{
    // Holds the port without ever answering a request, unlike the HTTP servers in the two tests
    // above.
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, quint16(port())));
    runTask(supervisor.startAll());
    EXPECT_EQ(status(), QStringLiteral("ready"));
    ASSERT_TRUE(supervisor.portOverride(QStringLiteral("gemma")));
    EXPECT_NE(*supervisor.portOverride(QStringLiteral("gemma")), port());
}

// Each case spoils one part of a working config and then checks two views of the failure: the
// lane's status and the message a request gets. Both are compared by their beginning, because some
// end in details that depend on the system.
TEST_F(SupervisorTest, LanesThatCannotStartSayWhy)
{
    const QString missingModel = temp.filePath(QStringLiteral("none.gguf"));
    // Nothing listens on this port, so connections to it are refused.
    const QString closedUrl = QStringLiteral("http://127.0.0.1:%1").arg(freePort());
    struct Case
    {
        const char *name;
        std::function<void(core::AppConfig &)> change;
        QString status;
        QString message;
    } cases[] = {
        {"missing model", [&](core::AppConfig &c) { c.lanes[0].engine.modelPath = missingModel; },
         QStringLiteral("Model file missing"),
         QStringLiteral("AI model files are missing. Check the installation location.\n") + missingModel},
        {"empty model path", [](core::AppConfig &c) { c.lanes[0].engine.modelPath.clear(); },
         QStringLiteral("Model file missing"),
         QStringLiteral("AI model files are missing. Check the installation location.")},
        {"missing executable", [this](core::AppConfig &c) { c.llamaServer = temp.filePath(QStringLiteral("no/llama-server")); },
         QStringLiteral("Server file missing"), QStringLiteral("The AI runtime is missing. Reinstall the AI runtime.")},
        {"auto start off", [](core::AppConfig &c) { c.autoStartServers = false; }, QStringLiteral("stopped"),
         QStringLiteral("Local AI is stopped. Start it again to continue.")},
        {"not a program", [this](core::AppConfig &c) { c.llamaServer = temp.path(); },
         QStringLiteral("Could not start model: "),
         QStringLiteral("Local AI could not start. Please restart the app.\nCould not start model: ")},
        {"lanes named by tag when not blind", [&](core::AppConfig &c) {
             // With blind off, the message begins with the lane's tag; the other cases leave it as
             // it is and expect no tag.
             c.blind = false;
             c.lanes[0].engine.modelPath = missingModel;
         },
         QStringLiteral("Model file missing"),
         QStringLiteral("gemma: AI model files are missing. Check the installation location.\n") + missingModel},
        {"unreachable service", [&](core::AppConfig &c) {
             c.lanes[0].engine = core::EngineSpec::openAiCompatible(closedUrl, QStringLiteral("m"));
         },
         QStringLiteral("unavailable: unreachable"),
         QStringLiteral("The AI service did not answer. Check its address and that it is running.\n") + closedUrl},
        {"system model", [](core::AppConfig &c) { c.lanes[0].engine = core::EngineSpec::system(); },
         QStringLiteral("unavailable: not_supported"),
         QStringLiteral("The system model is not available on this device.")},
    };
    const core::AppConfig original = config;
    for (const Case &c : cases) {
        runTask(supervisor.stopAll());
        // Starts again from the working config, so a change made by one case does not reach the
        // next. The stop comes first, so that it still acts on the lanes that were started.
        config = original;
        c.change(config);
        runTask(supervisor.startAll());
        EXPECT_TRUE(status().startsWith(c.status)) << c.name << ": " << status().toStdString();
        EXPECT_TRUE(supervisor.processIds().isEmpty()) << c.name;
        // The engine answers with the reason instead of throwing.
        const GenerationResult result
            = runTask(engineFor(supervisor, config, config.lanes[0])(ChatPrompt{}, {}, {}));
        ASSERT_TRUE(result.error) << c.name;
        EXPECT_TRUE(result.error->startsWith(c.message)) << c.name << ": " << result.error->toStdString();
        EXPECT_TRUE(result.text.isEmpty()) << c.name;
    }
}

TEST_F(SupervisorTest, AServerThatDiesAfterReadyIsRestartedOnce)
{
    runTask(supervisor.startAll());
    ASSERT_EQ(status(), QStringLiteral("ready"));
    const qint64 first = supervisor.processIds().value(QStringLiteral("gemma"));
    ::kill(pid_t(first), SIGKILL);
    // The old "ready" status stays until the event loop notices the exit, so the status alone
    // would pass too early. A new, non-zero process id proves the restart.
    ASSERT_TRUE(await([&] {
        const qint64 pid = supervisor.processIds().value(QStringLiteral("gemma"));
        return status() == QStringLiteral("ready") && pid && pid != first;
    }));
    // The number is the negated signal: SIGKILL is 9.
    EXPECT_TRUE(statuses().contains(QStringLiteral("exited (-9)")));

    ::kill(pid_t(supervisor.processIds().value(QStringLiteral("gemma"))), SIGKILL);
    // Looks at the current status, because the list of past ones already holds this text from the
    // first exit.
    ASSERT_TRUE(await([&] { return status() == QStringLiteral("exited (-9)"); }));
    spy.clear();
    QTest::qWait(300); // a restart would have begun by now
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_TRUE(supervisor.processIds().isEmpty());
}

TEST_F(SupervisorTest, ExitCodeOfAServerThatEndsByItself)
{
    // The script applies to the restarted server too: it also becomes ready, runs for 300 ms and
    // exits with 7. The one restart therefore gives two exits in all.
    setScript({{"die_after_ready_ms", 300}, {"die_exit_code", 7}});
    runTask(supervisor.startAll());
    ASSERT_EQ(status(), QStringLiteral("ready"));
    ASSERT_TRUE(await([&] { return statuses().count(QStringLiteral("exited (7)")) == 2; }));
}

TEST_F(SupervisorTest, StopWhileLoadingEndsQuietly)
{
    setScript({{"load_ms", 60000}});
    // The task is kept and not awaited, so that the stop can come in the middle of the load.
    auto start = supervisor.startAll();
    ASSERT_TRUE(await([&] { return !supervisor.processIds().isEmpty(); }));
    const qint64 pid = supervisor.processIds().value(QStringLiteral("gemma"));
    runTask(supervisor.stopAll());
    // The stop has to release the pending start; if it did not, this would wait on a load of 60
    // seconds or run into the load limit, which the check below would show.
    runTask(std::move(start));
    EXPECT_EQ(status(), QStringLiteral("stopped"));
    EXPECT_FALSE(statuses().contains(QStringLiteral("Model loading timed out")));
    EXPECT_TRUE(processGone(pid));
}

TEST_F(SupervisorTest, WaitingStaysPatientAcrossALoadTimeout)
{
    // Far shorter than the scripted load, so the first attempt is sure to time out.
    engineTimings().loadLimit = 600ms;
    setScript({{"load_ms", 60000}});
    // The slot runs directly inside the signal, so the quick script is in place before the
    // supervisor goes on to the next attempt.
    QObject::connect(&supervisor, &ServerSupervisor::statusChanged, &supervisor, [this](const QString &, const QString &text) {
        if (text == QLatin1String("Model loading timed out"))
            setScript(Json::object());
    });
    auto start = supervisor.startAll();
    // Begins while the first attempt is still loading. It must not give up at the timeout, but go
    // on until the second attempt is ready.
    const bool ready = runTask(supervisor.waitUntilReady(QStringLiteral("gemma"), {}));
    EXPECT_TRUE(ready);
    runTask(std::move(start));
    EXPECT_TRUE(statuses().contains(QStringLiteral("Model loading timed out")));
    // A timeout counts as a failed attempt, so the lane goes from 99 layers to the next count in
    // the fallback list.
    EXPECT_EQ(supervisor.gpuLayersUsed(QStringLiteral("gemma")), 32);
}

TEST_F(SupervisorTest, ARequestWaitsForALoadingServerAndCanBeCancelled)
{
    setScript({{"load_ms", 800}});
    auto start = supervisor.startAll();
    // Sent while the server is still loading for 800 ms; the engine waits for it and then answers
    // as usual.
    const GenerationResult result =
        runTask(engineFor(supervisor, config, config.lanes[0])(ChatPrompt{QStringLiteral("s"), QStringLiteral("u")}, {}, {}));
    EXPECT_EQ(result.text, QStringLiteral("Hello"));
    runTask(std::move(start));

    runTask(supervisor.stopAll());
    setScript({{"load_ms", 60000}});
    auto again = supervisor.startAll();
    CancelToken token;
    // The timer holds a copy of the token. Copies share one state, so cancelling it also reaches
    // the request below.
    QTimer::singleShot(100, [token] { token.cancel(); });
    // A cancel while waiting is the engine's cancelled error, not an exception.
    const GenerationResult cancelled = runTask(engineFor(supervisor, config, config.lanes[0])(ChatPrompt{}, token, {}));
    EXPECT_EQ(cancelled.error, QStringLiteral("cancelled"));
    // The cancel ended only the request. The server is still loading, and the start task finishes
    // only once the load is stopped.
    runTask(supervisor.stopAll());
    runTask(std::move(again));
}

TEST_F(SupervisorTest, ServerLogRotatesOnlyAboveItsLimit)
{
    // The limit is 5 * 1024 * 1024 = 5242880 bytes. A log of exactly that size is kept and one
    // byte more rotates it.
    for (const qint64 size : {qint64(5242880), qint64(5242881)}) {
        runTask(supervisor.stopAll());
        config.lanes = {lane(QStringLiteral("gemma"), freePort())};
        // No server has run yet in the first round, so the folder may not exist.
        QDir().mkpath(logs());
        const QString path = QStringLiteral("%1/%2.server.log").arg(logs()).arg(port());
        writeFile(path, QByteArray(size, 'x'));
        runTask(supervisor.startAll());
        ASSERT_EQ(status(), QStringLiteral("ready"));
        const bool rotated = size > 5242880;
        EXPECT_EQ(QFile::exists(path + QStringLiteral(".1")), rotated) << size;
        // A kept log grows past its old size because the new server appends to it. After a
        // rotation the file starts anew and is far smaller.
        EXPECT_EQ(QFileInfo(path).size() > size, !rotated) << size;
        EXPECT_TRUE(serverLog(port()).contains(QStringLiteral("fake-llama-server args:")));
    }
}

TEST_F(SupervisorTest, OtherLanesAreProbed)
{
    FakeServer service(Json::object(), std::nullopt);
    const int nobody = freePort();
    // Neither lane has a server to launch: the system model is unavailable here, and the other
    // points at a port where nobody listens.
    config.lanes = {
        core::Lane{QStringLiteral("sys"), core::EngineSpec::system(), {}},
        core::Lane{QStringLiteral("down"),
                   core::EngineSpec::openAiCompatible(QStringLiteral("http://127.0.0.1:%1/v1").arg(nobody), {}), {}},
    };
    runTask(supervisor.startAll());
    EXPECT_EQ(status(QStringLiteral("sys")),
              QStringLiteral("unavailable: not_supported (no system model bridge on this platform)"));
    EXPECT_EQ(status(QStringLiteral("down")),
              QStringLiteral("unavailable: unreachable (http://127.0.0.1:%1/v1/models)").arg(nobody));
    // A lane found unavailable gives false at once or after a limited wait, so callers are not
    // held forever.
    EXPECT_FALSE(runTask(supervisor.waitUntilReady(QStringLiteral("down"), {})));
}

// Runs a separate program that starts a supervisor, because the application itself must be killed
// here. SIGKILL leaves it no chance to clean up, so the server's end cannot depend on the
// application's own shutdown code.
TEST(SupervisorProcess, ServersDieWithTheApplication)
{
    QTemporaryDir temp;
    QProcess app;
    app.start(qEnvironmentVariable("SUPERVISOR_PROBE"), {temp.path(), FakeServer::program()});
    ASSERT_TRUE(app.waitForReadyRead(30000));
    // The program prints the server's process id as its first line. Text that is not a number
    // becomes 0 and fails the next check.
    const qint64 server = app.readLine().trimmed().toLongLong();
    ASSERT_GT(server, 0);
    // Shows that the server was alive before the kill; otherwise the last check would prove
    // nothing.
    EXPECT_FALSE(processGone(server));
    ::kill(pid_t(app.processId()), SIGKILL);
    ASSERT_TRUE(app.waitForFinished(10000));
    EXPECT_TRUE(QTest::qWaitFor([server] { return processGone(server); }, 10000));
}

TEST_F(SupervisorTest, APortTakenWhileTheServerStartsIsNotAGpuFailure)
{
    // The delay leaves 300 ms between the server's launch and its bind, enough for the test to
    // take the port first.
    setScript({{"bind_delay_ms", 300}});
    auto starting = supervisor.startAll();
    ASSERT_TRUE(await([&] { return supervisor.processIds().contains(QStringLiteral("gemma")); }));
    // Someone takes the port between our check and the server's bind.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, quint16(port())));
    runTask(std::move(starting));

    EXPECT_EQ(status(), QStringLiteral("ready"));
    // Still the first count: the attempt is repeated on another port with the same layers, since
    // fewer of them would not free a port.
    EXPECT_EQ(supervisor.gpuLayersUsed(QStringLiteral("gemma")), 99);
    for (const QString &text : statuses())
        EXPECT_FALSE(text.startsWith(QStringLiteral("Model start failed"))) << text.toStdString();
    const std::optional<int> moved = supervisor.portOverride(QStringLiteral("gemma"));
    ASSERT_TRUE(moved);
    EXPECT_NE(*moved, port());
    // The configured port names the log of the first attempt, which is where the failed bind was
    // written.
    EXPECT_TRUE(serverLog(port()).contains(QStringLiteral("could not bind")));
}

TEST_F(SupervisorTest, ProcessesOfOneDataFolderShareALanesServer)
{
    setScript({{"load_ms", 300}});
    // Two supervisors with the same logs folder act as two processes of one data folder, although
    // both live in this test.
    ServerSupervisor other(config, logs());
    auto first = supervisor.startAll();
    // The first must have its process before the second starts, or it would not be settled which
    // of them owns the server.
    ASSERT_TRUE(await([&] { return supervisor.processIds().contains(QStringLiteral("gemma")); }));
    // The second finds the server loading and waits for it instead of loading its own.
    runTask(other.startAll());
    runTask(std::move(first));
    EXPECT_EQ(status(), QStringLiteral("ready"));
    EXPECT_EQ(other.statusOf(QStringLiteral("gemma")), QStringLiteral("external"));
    // "external" is also the status for a server started by hand; isGuest tells that this one
    // belongs to another supervisor.
    EXPECT_TRUE(other.isGuest(QStringLiteral("gemma")));
    EXPECT_TRUE(other.processIds().isEmpty());
    const qint64 pid = supervisor.processIds().value(QStringLiteral("gemma"));

    // The owner's stop waits for the other process, which is still answered meanwhile; once it
    // has nothing more to send, the owner stops without waiting for it to stop as well.
    auto stopping = supervisor.stopAll();
    const LaneEngine engine = engineFor(other, config, config.lanes[0]);
    const GenerationResult answer = runTask(engine(ChatPrompt{QStringLiteral("s"), QStringLiteral("u")}, {}, {}));
    EXPECT_FALSE(answer.error) << answer.error->toStdString();
    EXPECT_EQ(answer.text, QStringLiteral("Hello"));
    runTask(std::move(stopping));
    EXPECT_TRUE(await([&] { return processGone(pid); }));
    // The other leaves its role as a guest before it starts again and finds no server left to
    // join.
    runTask(other.stopAll());

    // With the owner gone, the next request makes the lane the other's own.
    runTask(other.startAll());
    EXPECT_EQ(other.statusOf(QStringLiteral("gemma")), QStringLiteral("ready"));
    EXPECT_FALSE(other.isGuest(QStringLiteral("gemma")));
    runTask(other.stopAll());
}

TEST_F(SupervisorTest, AnIdleUserAndAMovedPortDoNotKeepProcessesApart)
{
    // A guest counts as idle after 100 ms without a request, so the owner's stop below need not
    // wait long.
    engineTimings().guestIdle = 100ms;
    // Something else holds the configured port: the owner moves its server, and the other
    // process finds it there.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, quint16(port())));
    setScript({{"load_ms", 300}});
    ServerSupervisor other(config, logs());
    auto first = supervisor.startAll();
    ASSERT_TRUE(await([&] { return supervisor.processIds().contains(QStringLiteral("gemma")); }));
    runTask(other.startAll());
    runTask(std::move(first));
    const std::optional<int> moved = supervisor.portOverride(QStringLiteral("gemma"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(other.statusOf(QStringLiteral("gemma")), QStringLiteral("external"));
    // The guest has the same configured port, so it must have learned the new one from what the
    // owner shares.
    EXPECT_EQ(other.portOverride(QStringLiteral("gemma")), moved);
    EXPECT_TRUE(other.processIds().isEmpty());
    const LaneEngine engine = engineFor(other, config, config.lanes[0]);
    const GenerationResult answer = runTask(engine(ChatPrompt{QStringLiteral("s"), QStringLiteral("u")}, {}, {}));
    EXPECT_EQ(answer.text, QStringLiteral("Hello"));

    // A user that sends nothing more does not hold the owner's stop for the full wait.
    engineTimings().guestWait = 20000ms;
    QElapsedTimer stopping;
    stopping.start();
    runTask(supervisor.stopAll());
    EXPECT_LT(stopping.elapsed(), 10000);

    // Its next request finds the server gone and starts its own.
    const GenerationResult again = runTask(engine(ChatPrompt{QStringLiteral("s"), QStringLiteral("u")}, {}, {}));
    EXPECT_FALSE(again.error) << again.error->toStdString();
    EXPECT_EQ(other.statusOf(QStringLiteral("gemma")), QStringLiteral("ready"));
    EXPECT_FALSE(other.isGuest(QStringLiteral("gemma")));
    // TearDown stops only the fixture's supervisor, so this one is stopped here.
    runTask(other.stopAll());
}
