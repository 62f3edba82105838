// Request records kept on disk: what the workspace hands the store, and how lines reach the file.
#include "pipeline/request_store.h"

#include "core/expand_home.h"
#include "engines/server_key.h"
#include "pipeline/workspace_controller.h"

#include "controller_waits.h"
#include "fake_server.h"
#include "recording_sink.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace velkarion;
using namespace velkarion::pipeline;
using namespace velkarion::test;
using core::Json;

namespace {

// The lane's engine spec holds only this name, while the fixture's ScopedEnv puts the value into
// the environment. The first record test searches the file's bytes for both.
constexpr char kApiKeyVariable[] = "VELKARION_TEST_RECORD_KEY";
constexpr char kApiKey[] = "sk-test-7f3a9c";

Json answer(const char *text)
{
    return { { "chunks", Json::array({ text }) }, { "finish_reason", "stop" } };
}

// Every line of every file in the folder, decoded; a line that is not JSON fails the test.
QList<Json> recordsIn(const QString &folder)
{
    // A folder that does not exist lists no files, so the result is then an empty list and not a
    // failure. Sorting by name puts files named by date in date order.
    QList<Json> records;
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        const QByteArray bytes = readFile(QDir(folder).filePath(name));
        EXPECT_TRUE(bytes.endsWith('\n')) << name.toStdString();
        // Splitting text that ends in a newline leaves an empty last piece, which is skipped
        // below: "a\nb\n" gives "a", "b" and "".
        for (const QByteArray &line : bytes.split('\n')) {
            if (line.isEmpty())
                continue;
            const std::optional<Json> record = core::decodeJson(line);
            EXPECT_TRUE(record) << line.toStdString();
            if (record)
                records.append(*record);
        }
    }
    return records;
}

QStringList keysOf(const Json &object)
{
    // Keys come out in the order the object iterates them. The lists compared with this are not
    // alphabetical, so those checks pin the order of the fields as well as their names.
    QStringList keys;
    for (const auto &item : object.items())
        keys << QString::fromStdString(item.key());
    return keys;
}

// Two lanes, one fake server and one store, wired together by start(). A test sets config first if
// it needs to, calls start(), ends its request, and drains the store before it reads the files.
class RecordStore : public testing::Test
{
protected:
    void start(bool record, const QString &folder)
    {
        // The old controller goes first: it was given a raw pointer to the store, and its engines
        // talk to the server, and both are replaced below.
        controller.reset();
        // This single scripted answer has to serve both lanes and each later run, as the tests
        // expect the same words from all of them.
        server = std::make_unique<FakeServer>(
            Json { { "responses", Json::array({ answer("Fine words.") }) } });
        config.machineId = QStringLiteral("test-machine");
        config.autoRunMs = 0;
        config.record = record;
        config.lanes = {
            { QStringLiteral("local-model"),
                core::EngineSpec::llamaServer(QStringLiteral("/models/m.gguf"), 58940), {} },
            // Its key lives in the environment; the record names the lane by its tag alone.
            { QStringLiteral("service-model"),
                core::EngineSpec::openAiCompatible(QStringLiteral("https://models.test/v1"),
                    QStringLiteral("big"), QString::fromLatin1(kApiKeyVariable)),
                {} },
        };
        store = std::make_unique<RequestStore>(folder, core::AppLog::openLog(dir.filePath("logs")));
        // The factory ignores the lane it is given, so both lanes reach the fake server whatever
        // their spec says. The specs matter here only for what may end up in the record.
        controller = std::make_unique<WorkspaceController>(config,
            core::DataFolder::openAt(dir.filePath("home")), core::AppPreferences {},
            [url = server->baseUrl()](const core::Lane &) -> engines::LaneEngine {
                return [url](engines::ChatPrompt prompt, engines::CancelToken token,
                           engines::TextCallback onText) {
                    return askFakeServer(
                        url, std::move(prompt), std::move(token), std::move(onText));
                };
            },
            sink);
        // The fixture keeps ownership, so the store has to stay alive as long as this controller.
        controller->setRequestStore(store.get());
    }

    void runText(const QString &text)
    {
        controller->setInput(text);
        controller->run();
        // A failed ASSERT leaves only this helper. The calling test carries on and may then see
        // lanes that are not finished.
        ASSERT_TRUE(waitForAllLanesDone(*controller));
    }

    // Blocks until the store's drain task completes. Reading the folder or the log before this
    // could miss a record that is still to be written.
    void drain() { runTask(store->drain()); }

    QString logText() const { return QString::fromUtf8(readFile(dir.filePath("logs/app.log"))); }

    // Members are destroyed in reverse order, so the folder outlasts the store and the controller
    // that use paths inside it.
    QTemporaryDir dir;
    ScopedEnv apiKey { kApiKeyVariable, QByteArray(kApiKey) };
    // Kept as a member so that a test can change it before start(), which sets only the fields it
    // needs and leaves others, such as excludedApps, alone.
    core::AppConfig config;
    std::unique_ptr<FakeServer> server;
    RecordingSink sink;
    std::unique_ptr<RequestStore> store;
    // Declared last so that it is destroyed first, while the store, sink and server it refers to
    // still exist.
    std::unique_ptr<WorkspaceController> controller;
};

} // namespace

TEST_F(RecordStore, AFinishedRequestIsKeptOnlyWhenRecordIsOnAndLoggingIsAllowed)
{
    struct Case
    {
        const char *name;
        bool record;
        bool doNotLog;
        int lines;
    };
    const Case cases[] = {
        { "record off", false, false, 0 },
        { "record on", true, false, 1 },
        { "do not log", true, true, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, not created here, so that its mere existence can
        // later show whether the store wrote something.
        const QString folder = dir.filePath(QString::fromLatin1(c.name));
        start(c.record, folder);
        runText(QStringLiteral("Some words"));
        // The toggle comes when both lanes are already done, and it must still prevent the record.
        // The decision therefore belongs to the end of the request, not to its start.
        if (c.doNotLog)
            controller->toggleDoNotLog();
        const QList<LaneResult> lanes = controller->laneResults();
        // One lane is rated and the other is edited, so a mix-up between the lanes would show in
        // the file.
        controller->setRating(lanes[1].laneId, QString::fromLatin1(kRatingUp));
        controller->setShownText(lanes[0].laneId, QStringLiteral("Edited words."));
        controller->setAppliedLane(lanes[0].laneId);
        // A copy taken while the request is still open, to show later that ending it only adds
        // fields.
        const Json started = controller->currentRequest()->record;
        controller->setInput(QStringLiteral("Other words")); // ends the request
        // A rating given after the end is not the request's any more.
        controller->setRating(lanes[0].laneId, QString::fromLatin1(kRatingDown));
        // The request has already ended, so this must not write a second line; the size check
        // below would see 2 instead of 1.
        controller->cancel();
        drain();

        const QList<Json> records = recordsIn(folder);
        ASSERT_EQ(records.size(), c.lines);
        if (c.lines == 0) {
            // With nothing to keep, the folder itself must not be made either.
            EXPECT_FALSE(QFileInfo::exists(folder));
            continue;
        }
        const Json &kept = records[0];
        const QString ts = QString::fromStdString(kept["ts"].get<std::string>());
        // The file name is the date part of the record's own time stamp:
        // "2026-12-16T08:10:12.345Z" cut to ten characters gives "2026-12-16.jsonl".
        EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(ts.left(10) + ".jsonl")));

        EXPECT_EQ(keysOf(kept),
            QStringList({ "schema", "kind", "id", "ts", "machine_id", "app_version", "source_app",
                "source_app_name", "window_title", "output_lang", "writing_task", "target",
                "target_auto", "tone_level", "tone_scale", "tone_key", "direction", "format",
                "request", "prompt_version", "base_prompt_version", "prompt_verified",
                "base_prompt_verified", "input", "provenance", "input_source",
                "capture_truncated", "left_lane", "layout", "trigger", "lanes",
                "applied_lane" }));
        // Without the two fields added at the end, the kept record must equal the one seen before
        // the end. The edit, the rating and the applied lane must not leak into the other fields.
        Json front = kept;
        front.erase("lanes");
        front.erase("applied_lane");
        EXPECT_EQ(front, started);

        ASSERT_EQ(kept["lanes"].size(), 2u);
        for (qsizetype i = 0; i < 2; ++i) {
            const Json &lane = kept["lanes"][size_t(i)];
            EXPECT_EQ(keysOf(lane),
                QStringList({ "lane", "model_tag", "prompt_version", "text", "finish_reason",
                    "error", "total_ms", "rating" }));
            EXPECT_EQ(lane["lane"], lanes[i].laneId.toStdString()); // display order
            EXPECT_EQ(lane["model_tag"], lanes[i].lane.modelTag.toStdString());
            EXPECT_EQ(lane["prompt_version"], kept["prompt_version"]);
            EXPECT_EQ(lane["finish_reason"], "stop");
            // A lane without an error still has the key, with a null value, so each lane carries
            // the same fields.
            EXPECT_EQ(lane["error"], nullptr);
            EXPECT_TRUE(lane["total_ms"].is_number_integer());
        }
        // The edited text replaces the model's answer in the first lane, while the second keeps
        // what the server sent.
        EXPECT_EQ(kept["lanes"][0]["text"], "Edited words.");
        EXPECT_EQ(kept["lanes"][1]["text"], "Fine words.");
        // Still "none", although this lane was rated down after the input changed.
        EXPECT_EQ(kept["lanes"][0]["rating"], "none");
        EXPECT_EQ(kept["lanes"][1]["rating"], "up");
        EXPECT_EQ(kept["applied_lane"], lanes[0].laneId.toStdString());

        const QByteArray bytes = readFile(QDir(folder).filePath(ts.left(10) + ".jsonl"));
        // The raw bytes are searched, not the decoded fields, so a key would be found wherever in
        // the line it stood.
        EXPECT_FALSE(bytes.contains(kApiKey));
        EXPECT_FALSE(bytes.contains(engines::serverKey().toUtf8()));
        EXPECT_FALSE(bytes.contains(kApiKeyVariable));
    }
}

TEST_F(RecordStore, EachRequestIsKeptOnceWithItsOwnOutcome)
{
    const QString folder = dir.filePath("records");
    start(true, folder);
    runText(QStringLiteral("First words"));
    // Saved now, because the next setInput() ends this request and the controller moves on to
    // another.
    const QString first = controller->currentRequest()->requestId;
    // Cancelled while its lanes still stream: they are kept as cancelled.
    controller->setInput(QStringLiteral("Second words"));
    // There is no wait for the lanes after this run, so the cancel below meets them before they
    // are done.
    controller->run();
    const QString second = controller->currentRequest()->requestId;
    controller->cancel();
    // The second cancel and the finish find a request that is already over. Neither may add a
    // line, so two requests still give two records.
    controller->cancel();
    controller->finish(QStringLiteral("close"));
    drain();

    const QList<Json> records = recordsIn(folder);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0]["id"], first.toStdString());
    EXPECT_EQ(records[0]["applied_lane"], nullptr);
    EXPECT_EQ(records[1]["id"], second.toStdString());
    for (const Json &lane : records[1]["lanes"]) {
        EXPECT_EQ(lane["error"], "cancelled");
        EXPECT_EQ(lane["text"], "");
    }
}

TEST_F(RecordStore, ACaptureFromAnExcludedAppLeavesNoRecord)
{
    const QString folder = dir.filePath("records");
    // Set before start(), which hands the config to the controller. The name differs from the
    // captured one in case only, and must still match.
    config.excludedApps = { QStringLiteral("KeePassXC") };
    start(true, folder);
    CaptureInfo capture;
    capture.text = QStringLiteral("Private words");
    capture.sourceApp = QStringLiteral("keepassxc");
    runTask(controller->captureArrived(capture));
    // Ends the request, so that the missing folder is due to the exclusion and not to a request
    // that is still open.
    controller->finish(QStringLiteral("close"));
    drain();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(RecordRules, WhetherAFinishedRequestMayBeKept)
{
    const QStringList excluded { QStringLiteral("KeePass.exe"), QStringLiteral("1Password.exe") };
    struct Case
    {
        const char *name;
        bool record;
        bool doNotLog;
        // An empty name stands for typed text with no source application. It matches nothing in
        // the exclusion list.
        const char *sourceApp;
        bool kept;
    };
    const Case cases[] = {
        { "typed", true, false, "", true },
        { "captured", true, false, "Slack.exe", true },
        { "record off", false, false, "", false },
        { "do not log", true, true, "Slack.exe", false },
        { "excluded", true, false, "KeePass.exe", false },
        { "excluded, other case", true, false, "keepass.EXE", false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(mayKeepRecord(c.record, c.doNotLog, QString::fromLatin1(c.sourceApp), excluded),
            c.kept)
            << c.name;
    }
}

TEST(RecordRules, TheRecordsFolderOfDataRepo)
{
    // A fixed home makes the "~" case below independent of the account that runs the test.
    const ScopedEnv home("HOME", QByteArray("/home/ada"));
    EXPECT_EQ(recordsFolder(QStringLiteral("/srv/records"), QStringLiteral("/data")),
        QStringLiteral("/srv/records"));
    EXPECT_EQ(recordsFolder(QStringLiteral("~/records"), QStringLiteral("/data")),
        QStringLiteral("/home/ada/records"));
    // Only a relative path is joined to the data folder; the absolute and "~" paths above ignore
    // it.
    EXPECT_EQ(recordsFolder(QStringLiteral("records"), QStringLiteral("/data")),
        QStringLiteral("/data/records"));
}

TEST(RecordFile, ANewLineNeverContinuesABrokenOne)
{
    // The input holds a real line break and quotes. Encoding has to escape them, or the record
    // would spread over two lines of the file.
    const Json record = { { "schema", 2 }, { "kind", "request" }, { "id", "X" },
        { "ts", "2026-12-16T08:10:12.345Z" }, { "input", "한국어 \"quoted\"\nline" } };
    const QByteArray line = core::encodeJsonCompact(record) + '\n';
    struct Case
    {
        const char *name;
        std::optional<QByteArray> before; // none: no file yet
        QByteArray after;
    };
    // A file that ends without a newline gets one before the record, so only the broken line is
    // lost. After a whole line or in an empty file no extra newline may appear, as that would
    // leave a blank line.
    const Case cases[] = {
        { "no file yet", std::nullopt, line },
        { "empty file", QByteArray(), line },
        { "after a whole line", QByteArray("{\"id\":\"W\"}\n"), "{\"id\":\"W\"}\n" + line },
        // What a crash in the middle of a write leaves behind.
        { "after a broken line", QByteArray("{\"schema\":2,\"ki"), "{\"schema\":2,\"ki\n" + line },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath("records");
        const QString file = QDir(folder).filePath("2026-12-16.jsonl");
        if (c.before) {
            ASSERT_TRUE(QDir().mkpath(folder));
            writeFile(file, *c.before);
        }
        // In the first case neither folder nor file exists, so this call has to create both. The
        // name it picks must match the date in the record's "ts".
        appendRecordNow(folder, record);
        EXPECT_EQ(readFile(file), c.after);
        if (!c.before) {
            // Records hold what the user wrote: nobody else reads what is made for them.
            const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther
                | QFile::WriteGroup | QFile::WriteOther;
            // The mask drops the owner's bits; what remains must be empty. Only the first case is
            // checked, since in the others the test made the folder and file itself.
            EXPECT_EQ(QFileInfo(file).permissions() & others, QFile::Permissions());
            EXPECT_EQ(QFileInfo(folder).permissions() & others, QFile::Permissions());
        }
    }
}

TEST_F(RecordStore, AFolderThatCannotBeWrittenIsLoggedOnceAndRequestsGoOn)
{
    // A plain file where the folder's parent should be: no user, root included, can create it.
    writeFile(dir.filePath("blocked"), "not a folder");
    const QString folder = dir.filePath("blocked/records");
    start(true, folder);
    for (const char *text : { "One", "Two", "Three" }) {
        runText(QString::fromLatin1(text));
        for (const LaneResult &lane : controller->laneResults())
            EXPECT_EQ(lane.shownText, QStringLiteral("Fine words."));
        // Failing to keep a record must not show up as a status in the workspace; it belongs in
        // the log alone.
        EXPECT_NE(controller->status().kind, WorkspaceStatus::CouldNotSave);
    }
    controller->finish(QStringLiteral("close"));
    drain();
    const QString log = logText();
    // Three requests failed to be written, yet only the first failure may add a line. That line
    // has to name the folder.
    EXPECT_EQ(log.count(QStringLiteral("  records  ")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(folder)) << log.toStdString();

    // Once the folder can be made, records are kept again.
    ASSERT_TRUE(QFile::remove(dir.filePath("blocked")));
    runText(QStringLiteral("Four"));
    controller->finish(QStringLiteral("close"));
    drain();
    ASSERT_EQ(recordsIn(folder).size(), 1);
    EXPECT_EQ(recordsIn(folder)[0]["input"], "Four");
    EXPECT_EQ(logText().count(QStringLiteral("  records  ")), 1);
}

// A child that appends records as fast as it can, killed without warning in the middle.
TEST(RecordFile, KillingAWriterMidBurstLeavesOnlyWholeLines)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("records");
    QProcess writer;
    // The path of the helper program comes from the environment. If it is unset the process cannot
    // start, and the next assertion stops the test.
    writer.start(qEnvironmentVariable("RECORD_BURST"), { folder });
    ASSERT_TRUE(writer.waitForStarted(10000));
    // Wait until a good number of lines are out, then kill it while it keeps writing.
    int written = 0;
    // The wait returns false on a timeout or when the child ends, so the loop cannot hang. Too few
    // lines then fail the check after it.
    while (written < 40 && writer.waitForReadyRead(10000))
        written += int(writer.readAll().count('\n'));
    ASSERT_GE(written, 40);
    writer.kill(); // SIGKILL
    ASSERT_TRUE(writer.waitForFinished(10000));
    // Confirms that the child died from the kill and had not finished by itself before it.
    EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);

    const QString file = QDir(folder).filePath("2026-12-16.jsonl");
    const QByteArray bytes = readFile(file);
    // The piece after the last newline is either empty or a cut line. Taking it off leaves only
    // lines that were ended, and each of these must decode.
    QList<QByteArray> lines = bytes.split('\n');
    const QByteArray tail = lines.takeLast(); // empty unless the kernel cut a write short
    // Each line the child reported before the kill must be in the file; there may be more, written
    // after the last read.
    ASSERT_GE(lines.size(), written);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<Json> record = core::decodeJson(lines[i]);
        ASSERT_TRUE(record) << "line " << i + 1;
        // Numbers that match the index from 0 upwards show that no line was lost, doubled or
        // moved.
        EXPECT_EQ((*record)["seq"], i);
    }
    Q_UNUSED(tail);

    // The next writer's line stands on its own.
    const Json next = { { "kind", "request" }, { "ts", "2026-12-16T09:00:00Z" }, { "seq", -1 } };
    appendRecordNow(folder, next);
    const QByteArray after = readFile(file);
    EXPECT_TRUE(after.startsWith(bytes));
    // The leading newline must be there whether the burst ended cleanly or with a cut line, and
    // the check above shows that the old bytes stay untouched.
    EXPECT_TRUE(after.endsWith("\n" + core::encodeJsonCompact(next) + "\n"));
}
