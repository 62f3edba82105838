// Runs the real velkarion-cli against the fake llama-server in a temporary data folder.
#include "core/app_config.h"
#include "core/json.h"
#include "engines/file_lock.h"
#include "engines/server_key.h"
#include "engines/server_supervisor.h"
#include "ready_install.h"
#include "test_support.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>
#include <set>

using namespace velkarion;
using velkarion::test::readFile;
using velkarion::test::writeFile;

namespace {

constexpr int kWaitMs = 60000;

QString cliProgram()
{
    return qEnvironmentVariable("VELKARION_CLI");
}

// A content chunk of the event stream, as the raw line the fake server sends.
std::string contentLine(const std::string &text)
{
    core::Json chunk = { { "choices",
        core::Json::array({ { { "index", 0 }, { "delta", { { "content", text } } },
            { "finish_reason", nullptr } } }) } };
    return "data: " + chunk.dump();
}

std::string finishLine()
{
    core::Json chunk = { { "choices",
        core::Json::array({ { { "index", 0 }, { "delta", core::Json::object() },
            { "finish_reason", "stop" } } }) } };
    return "data: " + chunk.dump();
}

struct CliRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

class CliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        port = engines::freePort();
        writeFile(path("model.gguf"), "GGUF");
        writeScript({ { "responses", core::Json::array({ { { "chunks", { "Hello ", "world." } } } }) } });
        writeConfig(localLane());
        // The window's choices: German output to an e-mail at tone 1.
        preferences = R"({"feedback.first_launch": "2026-01-01T00:00:00Z",
            "output.languages": ["ko", "de"], "last.lang": "de", "last.target": "email",
            "last.tone.de": 1, "last.format": "text"})";
        writeFile(path("preferences.json"), preferences);
    }

    void TearDown() override
    {
        // No run of the CLI ever writes the window's preferences.
        EXPECT_EQ(readFile(path("preferences.json")), preferences);
        EXPECT_TRUE(serverProcesses().isEmpty()) << serverProcesses().join(QLatin1Char(' ')).toStdString();
    }

    QString path(const QString &name) const { return home.filePath(name); }

    core::Json localLane(const QString &tag = QStringLiteral("fake-model")) const
    {
        return { { "model_tag", tag.toStdString() },
            { "engine",
                { { "kind", "llama_server" }, { "model_path", path("model.gguf").toStdString() },
                    { "port", port } } } };
    }

    void writeConfig(const core::Json &lane, bool blind = true) const
    {
        writeConfigLanes(core::Json::array({ lane }), blind);
    }

    void writeConfigLanes(const core::Json &lanes, bool blind = true) const
    {
        core::Json config = { { "lanes", lanes },
            { "llama_server", qEnvironmentVariable("FAKE_LLAMA_SERVER").toStdString() },
            { "data_repo", path("records").toStdString() }, { "machine_id", "test-machine" },
            { "blind", blind } };
        writeFile(path("config.json"), QByteArray::fromStdString(config.dump(2)));
    }

    void writeScript(const core::Json &script) const
    {
        writeFile(path("script.json"), QByteArray::fromStdString(script.dump()));
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELKARION_HOME"), home.path());
        env.insert(QStringLiteral("FAKE_LLAMA_SCRIPT"), path("script.json"));
        env.insert(QStringLiteral("FAKE_LLAMA_LOG"), path("requests.log"));
        return env;
    }

    void start(QProcess &process, const QStringList &arguments) const
    {
        process.setProcessEnvironment(environment());
        process.start(cliProgram(), arguments);
        ASSERT_TRUE(process.waitForStarted(kWaitMs));
    }

    CliRun run(const QStringList &arguments, const std::optional<QByteArray> &input = std::nullopt) const
    {
        QProcess process;
        start(process, arguments);
        if (input)
            process.write(*input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(kWaitMs));
        return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError() };
    }

    core::Json runJson(const QStringList &arguments, int expectedExit = 0) const
    {
        const CliRun result = run(QStringList { arguments } << QStringLiteral("--json"));
        EXPECT_EQ(result.exitCode, expectedExit) << result.err.toStdString();
        const core::Json value = core::Json::parse(result.out.toStdString(), nullptr, false);
        EXPECT_TRUE(value.is_object()) << result.out.toStdString();
        return value;
    }

    // Fake servers started for this test's model that are still alive.
    QStringList serverProcesses() const
    {
        QStringList found;
        const QByteArray model = path("model.gguf").toUtf8();
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool numeric = false;
            pid.toInt(&numeric);
            if (numeric && readProcFile(pid).contains(model))
                found.append(pid);
        }
        return found;
    }

    static QByteArray readProcFile(const QString &pid)
    {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void runWithTheWindow(bool windowFirst);

    QTemporaryDir home;
    int port = 0;
    QByteArray preferences;
};

TEST_F(CliTest, RewritesTextFromTheArgumentOrStandardInput)
{
    struct Case
    {
        const char *name;
        QStringList arguments;
        std::optional<QByteArray> input;
    };
    const Case cases[] = {
        { "argument", { QStringLiteral("rewrite"), QStringLiteral("hello wrold") }, std::nullopt },
        { "stdin", { QStringLiteral("rewrite") }, QByteArray("hello wrold\n") },
        { "no-stream", { QStringLiteral("rewrite"), QStringLiteral("--no-stream") },
            QByteArray("hello wrold") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun result = run(c.arguments, c.input);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_EQ(result.out, QByteArray("Hello world.\n"));
    }
    // The request reached the model with the input.
    EXPECT_TRUE(readFile(path("requests.log")).contains("hello wrold"));
}

TEST_F(CliTest, StreamsLinesBeforeTheModelHasFinished)
{
    writeScript({ { "responses",
        core::Json::array({ { { "lines",
                                  { contentLine("First line.\n"), "", contentLine("Second line."),
                                      "", finishLine(), "", "data: [DONE]", "" } },
            { "delay_ms", 400 } } }) } });
    QProcess process;
    start(process, { QStringLiteral("rewrite"), QStringLiteral("first line\nsecond line") });
    process.closeWriteChannel();
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(kWaitMs))
        out += process.readAllStandardOutput();
    EXPECT_EQ(out, QByteArray("First line.\n"));
    EXPECT_NE(process.state(), QProcess::NotRunning);
    ASSERT_TRUE(process.waitForFinished(kWaitMs));
    out += process.readAllStandardOutput();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(out, QByteArray("First line.\nSecond line.\n"));
}

TEST_F(CliTest, JsonHasTheRecordAndEachLanesResult)
{
    const core::Json value = runJson({ QStringLiteral("rewrite"), QStringLiteral("hello wrold") });
    const core::Json &record = value["request"];
    for (const char *key : { "schema", "kind", "id", "output_lang", "writing_task", "target",
             "tone_level", "prompt_version", "input", "trigger" })
        EXPECT_TRUE(record.contains(key)) << key;
    EXPECT_EQ(record["kind"], "request");
    EXPECT_EQ(record["input"], "hello wrold");
    EXPECT_TRUE(record["prompt_version"].is_string());
    // Defaults come from the window's preferences.
    EXPECT_EQ(record["output_lang"], "de");
    EXPECT_EQ(record["target"], "email");
    EXPECT_EQ(record["writing_task"], "rewrite");

    ASSERT_EQ(value["lanes"].size(), 1u);
    const core::Json &lane = value["lanes"][0];
    EXPECT_EQ(lane["text"], "Hello world.");
    EXPECT_TRUE(lane["error"].is_null());
    EXPECT_EQ(lane["finish_reason"], "stop");
    EXPECT_EQ(lane["truncated"], false);
    EXPECT_EQ(lane["missing_terms"], core::Json::array());
    EXPECT_TRUE(lane["total_ms"].is_number());
    EXPECT_TRUE(lane["attempts"].is_array());
    EXPECT_TRUE(lane["segments"].is_array());
    EXPECT_TRUE(lane["corrections"].is_array());
    EXPECT_EQ(lane["name"], "Model 1");
}

TEST_F(CliTest, FlagsOverrideThePreferencesForOneRun)
{
    const core::Json value = runJson({ QStringLiteral("compose"), QStringLiteral("--lang"),
        QStringLiteral("en"), QStringLiteral("--target"), QStringLiteral("slack"),
        QStringLiteral("--tone"), QStringLiteral("2"), QStringLiteral("tell the team the build is green") });
    const core::Json &record = value["request"];
    EXPECT_EQ(record["output_lang"], "en");
    EXPECT_EQ(record["target"], "slack");
    EXPECT_EQ(record["tone_level"], 2);
    EXPECT_EQ(record["writing_task"], "compose");
}

TEST_F(CliTest, UsageErrorsExitWithTwoAndSendNothing)
{
    const QStringList cases[] = {
        {},
        { QStringLiteral("paraphrase"), QStringLiteral("text") },
        { QStringLiteral("rewrite"), QStringLiteral("--bogus"), QStringLiteral("text") },
        { QStringLiteral("rewrite"), QStringLiteral("--tone"), QStringLiteral("0"), QStringLiteral("text") },
        { QStringLiteral("rewrite"), QStringLiteral("--tone"), QStringLiteral("99"), QStringLiteral("text") },
        { QStringLiteral("rewrite"), QStringLiteral("--target"), QStringLiteral("fax"), QStringLiteral("text") },
        { QStringLiteral("rewrite"), QStringLiteral("--lang"), QStringLiteral("xx"), QStringLiteral("text") },
        { QStringLiteral("rewrite"), QStringLiteral("--format"), QStringLiteral("html"), QStringLiteral("text") },
        { QStringLiteral("rewrite"), QStringLiteral("--note"), QStringLiteral("no meaning"), QStringLiteral("text") },
        { QStringLiteral("rewrite"), QStringLiteral("--note"), QStringLiteral("absent=x"), QStringLiteral("text") },
        { QStringLiteral("rewrite"), QStringLiteral("--timeout") },
        { QStringLiteral("rewrite"), QStringLiteral("   ") },
        { QStringLiteral("status"), QStringLiteral("text") },
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const CliRun result = run(arguments, QByteArray());
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        EXPECT_FALSE(result.err.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(path("requests.log")));

    const CliRun help = run({ QStringLiteral("--help") });
    EXPECT_EQ(help.exitCode, 0);
    for (const char *word : { "rewrite", "compose", "status", "--lang", "--tone", "--target", "--term",
             "--note", "--request", "--format", "--json", "--no-stream", "--timeout", "130" })
        EXPECT_TRUE(help.out.contains(word)) << word;
}

TEST_F(CliTest, BrokenConfigurationExitsWithThreeAndIsLeftAlone)
{
    const QByteArray broken = "{\"lanes\": [ oops";
    writeFile(path("config.json"), broken);
    const CliRun result = run({ QStringLiteral("rewrite"), QStringLiteral("hello") });
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_TRUE(result.err.contains(path("config.json").toUtf8())) << result.err.toStdString();
    EXPECT_EQ(readFile(path("config.json")), broken);
    EXPECT_TRUE(result.out.isEmpty());
}

TEST_F(CliTest, APreferenceOfTheWrongTypeNamesThePreferencesFile)
{
    preferences = R"({"last.tone.ko": "2"})";
    writeFile(path("preferences.json"), preferences);
    const CliRun result = run({ QStringLiteral("rewrite"), QStringLiteral("hello") });
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_TRUE(result.err.contains("Preference last.tone.ko must be an integer\n"
        + path("preferences.json").toUtf8())) << result.err.toStdString();
    EXPECT_FALSE(result.err.contains("config.json")) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
}

TEST_F(CliTest, UnreachableCompatibleLaneFailsWithOne)
{
    writeConfig({ { "model_tag", "remote" },
        { "engine",
            { { "kind", "openai_compatible" },
                { "base_url", "http://127.0.0.1:" + std::to_string(engines::freePort()) },
                { "model", "m" } } } });
    const CliRun result = run({ QStringLiteral("rewrite"), QStringLiteral("hello") });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    EXPECT_FALSE(result.err.trimmed().isEmpty());

    const core::Json value = runJson({ QStringLiteral("rewrite"), QStringLiteral("hello") }, 1);
    EXPECT_TRUE(value["lanes"][0]["error"].is_string());
}

TEST_F(CliTest, FailuresAreReportedInTheWindowsWords)
{
    const QString missingModel = path("missing.gguf");
    const std::string closedUrl = "http://127.0.0.1:" + std::to_string(engines::freePort());
    const core::Json tooLong = { { "responses",
        core::Json::array({ { { "status", 400 },
            { "body", R"({"error":{"type":"exceed_context_size_error","message":"request too long"}})" } } }) } };
    struct Case
    {
        const char *name;
        std::function<void()> setUp;
        QByteArray uiLanguage; // empty: the system's
        QByteArray expected;
        QByteArray raw; // what must not reach the user
        bool loads = false; // a server is started, so the wait message belongs
    } cases[] = {
        { "text too long", [&] { writeScript(tooLong); }, {},
            "This text is too long for the local AI. Try a shorter part.", "too_long", true },
        { "text too long in Korean", [&] { writeScript(tooLong); }, "ko",
            "로컬 AI가 처리하기에 텍스트가 너무 길어요. 더 짧게 나눠서 시도해 주세요.", "too_long", true },
        { "model file missing",
            [&] {
                core::Json lane = localLane();
                lane["engine"]["model_path"] = missingModel.toStdString();
                writeConfig(lane);
            },
            {}, "AI model files are missing. Check the installation location.\n" + missingModel.toUtf8(),
            "Local AI could not start" },
        { "unreachable service named by its tag",
            [&] {
                writeConfig({ { "model_tag", "remote" },
                                { "engine", { { "kind", "openai_compatible" }, { "base_url", closedUrl },
                                                { "model", "m" } } } },
                    false);
            },
            {},
            "remote: The AI service did not answer. Check its address and that it is running.\n"
                + QByteArray::fromStdString(closedUrl),
            "Local AI could not start" },
    };
    const QByteArray original = preferences;
    for (const Case &c : cases) {
        c.setUp();
        preferences = original;
        if (!c.uiLanguage.isEmpty())
            preferences = "{\"uiLanguage\": \"" + c.uiLanguage + "\"}";
        writeFile(path("preferences.json"), preferences);
        const CliRun result = run({ QStringLiteral("rewrite"), QStringLiteral("hello wrold") });
        EXPECT_EQ(result.exitCode, 1) << c.name;
        EXPECT_TRUE(result.out.isEmpty()) << c.name << ": " << result.out.toStdString();
        EXPECT_TRUE(result.err.contains(c.expected)) << c.name << ": " << result.err.toStdString();
        EXPECT_FALSE(result.err.contains(c.raw)) << c.name << ": " << result.err.toStdString();
        // Only a server that was started loads a model; the wait message belongs to it alone.
        if (!c.loads) {
            EXPECT_FALSE(result.err.contains("The AI model is loading")) << c.name;
        }
    }
}

TEST_F(CliTest, InterruptCancelsAndStopsTheServerItStarted)
{
    writeScript({ { "responses",
        core::Json::array({ { { "lines", { contentLine("tick\n"), "" } }, { "delay_ms", 50 },
            { "endless", true } } }) } });
    QProcess process;
    start(process, { QStringLiteral("rewrite"), QStringLiteral("keep going") });
    process.closeWriteChannel();
    QByteArray out;
    while (!out.contains("tick\n") && process.waitForReadyRead(kWaitMs))
        out += process.readAllStandardOutput();
    ASSERT_TRUE(out.contains("tick\n"));
    ASSERT_FALSE(serverProcesses().isEmpty());
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(kWaitMs));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130);
    // TearDown checks that no server of this test is left.
}

TEST_F(CliTest, InterruptWhileTheModelLoadsStopsTheLoadingServer)
{
    writeScript({ { "load_ms", 600000 } });
    QProcess process;
    start(process, { QStringLiteral("rewrite"), QStringLiteral("keep going") });
    process.closeWriteChannel();
    process.setReadChannel(QProcess::StandardError);
    QByteArray err;
    while (!err.contains("Model 1: starting") && process.waitForReadyRead(kWaitMs))
        err += process.readAllStandardError();
    ASSERT_TRUE(err.contains("The AI model is loading.")) << err.toStdString();
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(kWaitMs));
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}

TEST_F(CliTest, ServerAlreadyRunningIsUsedAndLeftRunning)
{
    // A server without a key that someone else started on the lane's port.
    writeFile(path("external.gguf"), "GGUF");
    QProcess external;
    QProcessEnvironment env = environment();
    env.remove(QStringLiteral("LLAMA_API_KEY"));
    external.setProcessEnvironment(env);
    external.start(qEnvironmentVariable("FAKE_LLAMA_SERVER"),
        { QStringLiteral("-m"), path("external.gguf"), QStringLiteral("--port"),
            QString::number(port) });
    QByteArray banner;
    while (!banner.contains("server listening") && external.waitForReadyRead(kWaitMs))
        banner += external.readAllStandardOutput();
    ASSERT_TRUE(banner.contains("server listening")) << banner.toStdString();

    const CliRun status = run({ QStringLiteral("status") });
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_TRUE(status.out.contains("Model 1 (fake-model): connected")) << status.out.toStdString();

    const CliRun result = run({ QStringLiteral("rewrite"), QStringLiteral("hello wrold") });
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QByteArray("Hello world.\n"));
    // Nothing loads: the wait message would only mislead.
    EXPECT_FALSE(result.err.contains("The AI model is loading")) << result.err.toStdString();
    EXPECT_EQ(external.state(), QProcess::Running);
    EXPECT_TRUE(readFile(path("requests.log")).contains("/v1/chat/completions"));

    external.terminate();
    EXPECT_TRUE(external.waitForFinished(kWaitMs));
}

// A server as the window runs it: with the key the window shares in the data folder, which it
// holds the key's lock for while it runs.
class WindowServerTest : public CliTest
{
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        engines::writeServerKeyFile(path(QString::fromLatin1(engines::kServerKeyFile)), windowKey);
        ASSERT_TRUE(windowHoldsKey.tryLock(engines::FileLock::Mode::Shared));
        writeFile(path("window.gguf"), "GGUF");
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("LLAMA_API_KEY"), windowKey);
        env.insert(QStringLiteral("FAKE_LLAMA_LOG"), path("window-requests.log"));
        window.setProcessEnvironment(env);
        window.start(qEnvironmentVariable("FAKE_LLAMA_SERVER"),
            { QStringLiteral("-m"), path("window.gguf"), QStringLiteral("--port"), QString::number(port) });
        QByteArray banner;
        while (!banner.contains("server listening") && window.waitForReadyRead(kWaitMs))
            banner += window.readAllStandardOutput();
        ASSERT_TRUE(banner.contains("server listening")) << banner.toStdString();
    }

    void TearDown() override
    {
        // Whatever the CLI made of it, the window's server is still there.
        EXPECT_EQ(window.state(), QProcess::Running);
        window.terminate();
        EXPECT_TRUE(window.waitForFinished(kWaitMs));
        CliTest::TearDown();
    }

    // The chat requests a request log shows, by their bearer key.
    QStringList chatKeys(const QString &log) const
    {
        QStringList keys;
        const QByteArray bytes = QFile::exists(path(log)) ? readFile(path(log)) : QByteArray();
        for (const QByteArray &line : bytes.split('\n')) {
            const core::Json entry = core::Json::parse(line.toStdString(), nullptr, false);
            if (entry.is_object() && entry["path"] == "/v1/chat/completions")
                keys.append(QString::fromStdString(entry["authorization"].get<std::string>()));
        }
        return keys;
    }

    const QString windowKey = QStringLiteral("5e1f0c2a9b8d7e6f5a4b3c2d1e0f9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f");
    engines::FileLock windowHoldsKey { path(QString::fromLatin1(engines::kServerKeyLockFile)) };
    QProcess window;
};

TEST_F(WindowServerTest, TheWindowsServerIsUsedWithItsKeyAndLeftRunning)
{
    const CliRun status = run({ QStringLiteral("status") });
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_TRUE(status.out.contains("Model 1 (fake-model): connected")) << status.out.toStdString();

    const CliRun result = run({ QStringLiteral("rewrite"), QStringLiteral("hello wrold") });
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QByteArray("Hello world.\n"));
    EXPECT_EQ(chatKeys(QStringLiteral("window-requests.log")),
        QStringList { QStringLiteral("Bearer ") + windowKey });
    // The CLI started no server of its own.
    EXPECT_FALSE(QFile::exists(path("requests.log")));
}

TEST_F(WindowServerTest, AnUntrustworthyKeyFileIsIgnoredAndTheServerIsForeign)
{
    const QString keyFile = path(QString::fromLatin1(engines::kServerKeyFile));
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QFileDevice::Permissions permissions;
    };
    const Case cases[] = {
        { "readable by others", windowKey.toLatin1() + '\n', owner | QFileDevice::ReadGroup | QFileDevice::ReadOther },
        { "malformed", windowKey.toLatin1() + " \n", owner },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(keyFile, c.bytes);
        ASSERT_TRUE(QFile::setPermissions(keyFile, c.permissions));
        QFile::remove(path("requests.log"));

        // As with any server that refuses our key: the lane moves to a port of its own, where
        // the CLI starts its own server and stops it again (TearDown checks).
        const CliRun result = run({ QStringLiteral("rewrite"), QStringLiteral("hello wrold") });
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_EQ(result.out, QByteArray("Hello world.\n"));
        const QStringList ownKeys = chatKeys(QStringLiteral("requests.log"));
        ASSERT_EQ(ownKeys.size(), 1);
        EXPECT_NE(ownKeys.first(), QStringLiteral("Bearer ") + windowKey);
        EXPECT_TRUE(serverProcesses().isEmpty());
    }
    EXPECT_EQ(chatKeys(QStringLiteral("window-requests.log")), QStringList());
}

TEST_F(CliTest, ProtectedTermRetryShowsInCorrections)
{
    writeScript({ { "responses",
        core::Json::array({ { { "chunks", { "Kubernetes upgrade is fine, qcoro too." } } },
            { { "chunks", { "Kubernetes upgrade is fine, QCoro too." } } } }) } });
    const core::Json value = runJson({ QStringLiteral("rewrite"), QStringLiteral("--lang"),
        QStringLiteral("en"), QStringLiteral("--target"), QStringLiteral("plain"),
        QStringLiteral("--term"), QStringLiteral("QCoro"), QStringLiteral("--term"),
        QStringLiteral("Kubernetes"), QStringLiteral("kubernetes upgrade is fine, QCoro too") });
    // Kubernetes is not in the input as written, so only QCoro is protected.
    EXPECT_EQ(value["request"]["author_input"]["protected_terms"], core::Json::array({ "QCoro" }));
    const core::Json &lane = value["lanes"][0];
    EXPECT_EQ(lane["text"], "Kubernetes upgrade is fine, QCoro too.");
    EXPECT_EQ(lane["missing_terms"], core::Json::array());
    ASSERT_EQ(lane["corrections"].size(), 1u);
    EXPECT_EQ(lane["corrections"][0]["kind"], "protected_terms");
    EXPECT_EQ(lane["corrections"][0]["missing"], core::Json::array({ "QCoro" }));
    EXPECT_EQ(lane["corrections"][0]["before"], "Kubernetes upgrade is fine, qcoro too.");
}

TEST_F(CliTest, BoundaryInputIsCorrectedInSegments)
{
    writeScript({ { "responses",
        core::Json::array({ { { "chunks", { "\"Please fix this.\"" } } },
            { { "chunks", { "the meeting has been postponed to next week." } } } }) } });
    const std::string korean = "\xed\x9a\x8c\xec\x9d\x98\xea\xb0\x80 \xeb\x8b\xa4\xec\x9d\x8c "
                               "\xec\xa3\xbc\xeb\xa1\x9c \xec\x97\xb0\xea\xb8\xb0\xeb\x90\x98"
                               "\xec\x97\x88\xec\x8a\xb5\xeb\x8b\x88\xeb\x8b\xa4";
    const core::Json value = runJson({ QStringLiteral("rewrite"), QStringLiteral("--lang"),
        QStringLiteral("en"), QStringLiteral("--target"), QStringLiteral("plain"),
        QStringLiteral("Please fix this: ") + QString::fromStdString(korean) });
    const std::string version = value["request"]["prompt_version"];
    EXPECT_TRUE(version.ends_with("+boundary-v8b")) << version;
    const core::Json &lane = value["lanes"][0];
    EXPECT_EQ(lane["text"], "Please fix this: the meeting has been postponed to next week.");
    ASSERT_EQ(lane["segments"].size(), 1u);
    EXPECT_EQ(lane["segments"][0]["source_head"], "Please fix this");
    EXPECT_EQ(lane["segments"][0]["source_body"], korean);
    EXPECT_EQ(lane["attempts"].size(), 2u);
}

TEST_F(CliTest, FormatConvertsTheResultForTheTarget)
{
    writeScript({ { "responses",
        core::Json::array({ { { "chunks", { "The build is **green**." } } } }) } });
    struct Case
    {
        QStringList options;
        QByteArray expected;
    };
    const Case cases[] = {
        { { QStringLiteral("--target"), QStringLiteral("slack"), QStringLiteral("--format"),
              QStringLiteral("md") },
            "The build is *green*.\n" },
        { { QStringLiteral("--target"), QStringLiteral("slack"), QStringLiteral("--format"),
              QStringLiteral("text") },
            "The build is green.\n" },
        { { QStringLiteral("--target"), QStringLiteral("pr_comment"), QStringLiteral("--format"),
              QStringLiteral("md") },
            "The build is **green**.\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        const CliRun result
            = run(QStringList { QStringLiteral("rewrite") } << c.options << QStringLiteral("build green"));
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_EQ(result.out, c.expected);
    }
}

TEST_F(CliTest, SeveralLanesPrintLabelledBlocksInDisplayOrder)
{
    const int secondPort = engines::freePort();
    core::Json second = localLane(QStringLiteral("second-model"));
    second["engine"]["port"] = secondPort;
    writeConfigLanes(core::Json::array({ localLane(), second }));
    const CliRun result = run({ QStringLiteral("rewrite"), QStringLiteral("hello wrold") });
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QByteArray("[Model 1]\nHello world.\n\n[Model 2]\nHello world.\n"));

    writeConfigLanes(core::Json::array({ localLane(), second }), false);
    const core::Json value = runJson({ QStringLiteral("rewrite"), QStringLiteral("hello wrold") });
    ASSERT_EQ(value["lanes"].size(), 2u);
    std::set<std::string> names;
    for (const core::Json &lane : value["lanes"]) {
        EXPECT_EQ(lane["name"], lane["model_tag"]);
        names.insert(lane["name"].get<std::string>());
    }
    EXPECT_EQ(names, (std::set<std::string> { "fake-model", "second-model" }));
}

TEST_F(CliTest, DamagedPreferencesAreLeftAsTheyAre)
{
    preferences = "{\"last.lang\": ";
    writeFile(path("preferences.json"), preferences);
    const CliRun result = run({ QStringLiteral("rewrite"), QStringLiteral("hello wrold") });
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QByteArray("Hello world.\n"));
    EXPECT_TRUE(result.err.contains("preferences.json")) << result.err.toStdString();
    // TearDown checks the bytes; nothing was set aside either.
    EXPECT_EQ(QDir(home.path()).entryList({ QStringLiteral("preferences.json.*") }), QStringList());
}

TEST_F(CliTest, TimeoutCancelsTheRequest)
{
    writeScript({ { "responses",
        core::Json::array({ { { "lines", { contentLine("tick\n"), "" } }, { "delay_ms", 50 },
            { "endless", true } } }) } });
    const CliRun result = run({ QStringLiteral("rewrite"), QStringLiteral("--timeout"),
        QStringLiteral("1"), QStringLiteral("keep going") });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("Timed out after 1 second.")) << result.err.toStdString();
}

} // namespace

TEST_F(CliTest, RunsStartedTogetherShareOneServerWithTheConfiguredLayers)
{
    // Loading takes long enough for every run to find the server still loading.
    writeScript({ { "load_ms", 1500 },
        { "responses", core::Json::array({ { { "chunks", { "Hello ", "world." } } } }) } });
    QProcess runs[3];
    for (QProcess &process : runs) {
        start(process, { QStringLiteral("rewrite"), QStringLiteral("hello wrold") });
        process.closeWriteChannel();
    }
    for (QProcess &process : runs) {
        ASSERT_TRUE(process.waitForFinished(kWaitMs));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        EXPECT_EQ(process.readAllStandardOutput(), QByteArray("Hello world.\n"));
    }

    // One server start in all the server logs, with the configured layers, on the lane's port;
    // it answered every run.
    QByteArray starts;
    const QDir logs(path("logs"));
    for (const QString &log : logs.entryList({ QStringLiteral("*.server.log") })) {
        for (const QByteArray &line : readFile(logs.filePath(log)).split('\n'))
            if (line.startsWith("fake-llama-server args:"))
                starts += line + '\n';
    }
    EXPECT_EQ(starts.count("fake-llama-server args:"), 1) << starts.toStdString();
    EXPECT_TRUE(starts.contains(" -ngl 99 ")) << starts.toStdString();
    EXPECT_TRUE(starts.contains(" --port " + QByteArray::number(port) + " ")) << starts.toStdString();
    EXPECT_EQ(readFile(path("requests.log")).count("/v1/chat/completions"), 3);
}

// The window and three runs on one data folder: one server, with the configured layers, serves
// them all. `windowFirst` lets the window's server start loading before the runs start.
void CliTest::runWithTheWindow(bool windowFirst)
{
    // The window runs the required model's lane as installed; the runs are configured with the
    // same lane, so all of them find the installed model file.
    const QString models = path("models");
    ASSERT_TRUE(test::prepareReadyInstall(home.path(), models));
    const QString tag = QString::fromLatin1(core::kDefaultLaneTag);
    core::Json lane = localLane(tag);
    lane["engine"]["port"] = core::kDefaultLanePort;
    writeConfig(lane);
    writeScript({ { "load_ms", 1500 },
        { "responses", core::Json::array({ { { "chunks", { "Hello ", "world." } } } }) } });
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("VELKARION_MODEL_HOME"), models);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess window;
    window.setProcessEnvironment(env);
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcess runs[3];
    for (QProcess &run : runs)
        run.setProcessEnvironment(env);
    window.start(qEnvironmentVariable("VELKARION_APP"), {});
    ASSERT_TRUE(window.waitForStarted(kWaitMs));
    const QDir logs(path("logs"));
    if (windowFirst) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !logs.entryList({ QStringLiteral("*.server.log") }).isEmpty(); },
            kWaitMs));
    }
    for (QProcess &run : runs)
        run.start(cliProgram(), { QStringLiteral("rewrite"), QStringLiteral("hello wrold") });
    for (QProcess &run : runs) {
        ASSERT_TRUE(run.waitForStarted(kWaitMs));
        run.closeWriteChannel();
    }
    for (QProcess &run : runs) {
        ASSERT_TRUE(run.waitForFinished(kWaitMs));
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        EXPECT_EQ(run.readAllStandardOutput(), QByteArray("Hello world.\n"));
    }

    // The window's lane became ready: on its own server or on the one a run started.
    const QString appLog = path("logs/app.log");
    const QRegularExpression ready(QStringLiteral("  server  %1: (ready|external)\n").arg(tag));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return QFile::exists(appLog) && ready.match(QString::fromUtf8(readFile(appLog))).hasMatch();
    }, kWaitMs)) << (QFile::exists(appLog) ? readFile(appLog).toStdString() : std::string("no app.log"));
    ::kill(pid_t(window.processId()), SIGTERM);
    ASSERT_TRUE(window.waitForFinished(kWaitMs));
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 0);
    // The window writes the preferences back in its own layout; the runs changed nothing.
    const QByteArray written = readFile(path("preferences.json"));
    EXPECT_EQ(core::Json::parse(written.toStdString()), core::Json::parse(preferences.toStdString()));
    preferences = written;

    // One server start in all the server logs, with the configured layers; it answered every run.
    QByteArray starts;
    for (const QString &log : logs.entryList({ QStringLiteral("*.server.log") })) {
        for (const QByteArray &line : readFile(logs.filePath(log)).split('\n'))
            if (line.startsWith("fake-llama-server args:"))
                starts += line + '\n';
    }
    EXPECT_EQ(starts.count("fake-llama-server args:"), 1) << starts.toStdString();
    EXPECT_TRUE(starts.contains(" -ngl 99 ")) << starts.toStdString();
    EXPECT_EQ(readFile(path("requests.log")).count("/v1/chat/completions"), 3);
    // The window says it served on its own server when it started it.
    if (windowFirst) {
        EXPECT_TRUE(readFile(appLog).contains("  server  " + tag.toUtf8() + ": ready\n"));
    }
    EXPECT_FALSE(readFile(appLog).contains("Model start failed")) << readFile(appLog).toStdString();
    // Whoever started it has stopped it.
    const QByteArray model = models.toUtf8();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
            if (readProcFile(pid).contains(model))
                return false;
        return true;
    }, kWaitMs));
}

TEST_F(CliTest, TheWindowAndRunsStartedTogetherShareOneServer)
{
    runWithTheWindow(false);
}

TEST_F(CliTest, RunsStartedWhileTheWindowsModelLoadsUseItsServer)
{
    runWithTheWindow(true);
}

TEST_F(CliTest, HostileConfigurationFilesExitWithThreeAndStayAsTheyAre)
{
    const QString config = path("config.json");
    const QString gone = path("gone.json");
    const struct
    {
        const char *name;
        std::function<void()> plant;
        const char *shown;
    } cases[] = {
        { "deep nesting", [&] { writeFile(config, "{\"hotkey\": " + QByteArray(100'000, '[') + "}"); },
            "config.json is not valid JSON" },
        { "fifo", [&] { ::mkfifo(QFile::encodeName(config).constData(), 0600); }, "not a regular file" },
        { "link to /dev/zero", [&] { QFile::link(QStringLiteral("/dev/zero"), config); }, "not a regular file" },
        { "dangling link", [&] { QFile::link(gone, config); }, "does not exist" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(config);
        c.plant();
        const QFileInfo before(config);
        const CliRun result = run({ QStringLiteral("rewrite"), QStringLiteral("hello") });
        EXPECT_EQ(result.exitCode, 3);
        EXPECT_TRUE(result.err.contains(c.shown)) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
        const QFileInfo after(config);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.symLinkTarget(), before.symLinkTarget());
        EXPECT_FALSE(QFileInfo::exists(gone));
    }
    QFile::remove(config);
}

TEST_F(CliTest, APreferencesFifoIsNotWaitedOn)
{
    QFile::remove(path("preferences.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("preferences.json")).constData(), 0600), 0);
    const CliRun result = run({ QStringLiteral("rewrite"), QStringLiteral("hello wrold") });
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QByteArray("Hello world.\n"));
    QFile::remove(path("preferences.json"));
    writeFile(path("preferences.json"), preferences);
}

TEST_F(CliTest, OnATerminalControlCharactersAreShownNotObeyed)
{
    // A model answer that would retitle and clear the terminal and reverse what follows.
    const std::string hostile = "Hi\x1b]0;owned\x07 there\x1b[2J\xe2\x80\xae" "desrever\r!";
    writeScript({ { "responses", core::Json::array({ { { "chunks", { hostile } } } }) } });

    const CliRun piped = run({ QStringLiteral("rewrite"), QStringLiteral("hello") });
    EXPECT_EQ(piped.exitCode, 0) << piped.err.toStdString();
    EXPECT_TRUE(piped.out.contains("\x1b]0;owned\x07")) << piped.out.toStdString();

    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    QProcess process;
    process.setChildProcessModifier([slave] { ::dup2(slave, STDOUT_FILENO); });
    start(process, { QStringLiteral("rewrite"), QStringLiteral("hello") });
    process.closeWriteChannel();
    ::close(slave);
    QByteArray shown;
    char buffer[4096];
    for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, got);
    ::close(master);
    ASSERT_TRUE(process.waitForFinished(kWaitMs));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_FALSE(shown.contains('\x1b')) << shown.toStdString();
    EXPECT_FALSE(shown.contains('\x07')) << shown.toStdString();
    EXPECT_FALSE(shown.contains("\xe2\x80\xae")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Hi\xe2\x90\x9b]0;owned\xe2\x90\x87 there\xe2\x90\x9b[2J<U+202E>desrever\xe2\x90\x8d!"))
        << shown.toStdString();
}

TEST_F(CliTest, ARunIsRecordedAndRecordsSummarizesAsATableOnATerminalAndJsonElsewhere)
{
    core::Json config = core::decodeJson(readFile(path("config.json"))).value();
    config["record"] = true;
    writeFile(path("config.json"), QByteArray::fromStdString(config.dump(2)));
    const CliRun rewrite = run({ QStringLiteral("rewrite"), QStringLiteral("hello") });
    ASSERT_EQ(rewrite.exitCode, 0) << rewrite.err.toStdString();

    const QStringList days = QDir(path("records")).entryList({ QStringLiteral("*.jsonl") });
    ASSERT_EQ(days.size(), 1);
    const QByteArray kept = readFile(QDir(path("records")).filePath(days[0]));
    ASSERT_TRUE(kept.endsWith('\n'));
    const core::Json record = core::decodeJson(kept).value();
    EXPECT_EQ(record["trigger"], "cli");
    EXPECT_EQ(record["lanes"][0]["text"], "Hello world.");
    const QString since = days[0].chopped(6);

    const CliRun piped = run({ QStringLiteral("records"), QStringLiteral("--since"), since });
    ASSERT_EQ(piped.exitCode, 0) << piped.err.toStdString();
    const core::Json summary = core::decodeJson(piped.out).value();
    EXPECT_EQ(summary["requests"], 1);
    EXPECT_EQ(summary["models"][0]["model_tag"], "fake-model");
    EXPECT_EQ(summary["models"][0]["lanes"], 1);

    const auto onTerminal = [&](const QStringList &arguments) {
        int master = -1;
        int slave = -1;
        EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        QProcess process;
        process.setChildProcessModifier([slave] { ::dup2(slave, STDOUT_FILENO); });
        start(process, arguments);
        process.closeWriteChannel();
        ::close(slave);
        QByteArray shown;
        char buffer[4096];
        for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, got);
        ::close(master);
        EXPECT_TRUE(process.waitForFinished(kWaitMs));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return shown.replace("\r\n", "\n");
    };
    const QByteArray table = onTerminal({ QStringLiteral("records") });
    EXPECT_TRUE(table.startsWith("1 request, 1 lane in " + path("records").toUtf8() + "\n"))
        << table.toStdString();
    EXPECT_TRUE(table.contains("\nMODEL TAG   PROMPT VERSION")) << table.toStdString();
    EXPECT_TRUE(table.contains("\nfake-model  ")) << table.toStdString();
    const QByteArray json = onTerminal({ QStringLiteral("records"), QStringLiteral("--json") });
    EXPECT_EQ(core::decodeJson(json).value()["requests"], 1) << json.toStdString();

    const CliRun wrongDay = run({ QStringLiteral("records"), QStringLiteral("--since"), QStringLiteral("yesterday") });
    EXPECT_EQ(wrongDay.exitCode, 2);
    EXPECT_TRUE(wrongDay.err.contains("YYYY-MM-DD")) << wrongDay.err.toStdString();
}
