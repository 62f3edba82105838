#include "pipeline/workspace_controller.h"

#include "engines/chat_completion_client.h"
#include "engines/engine_timings.h"
#include "engines/server_supervisor.h"
#include "core/lifecycle.h"
#include "l10n/locale_resolution.h"
#include "pipeline/protected_term_run.h"

#include "fake_server.h"
#include "fake_system_model.h"
#include "controller_waits.h"
#include "recording_sink.h"
#include "test_support.h"

#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace velkarion;
using namespace velkarion::pipeline;
using namespace velkarion::test;
using namespace std::chrono_literals;
using core::Json;
using engines::CancelToken;
using engines::ChatPrompt;
using engines::GenerationResult;
using engines::LaneEngine;
using engines::TextCallback;

namespace {

// A streamed answer in `pieces` fragments, `delayMs` apart.
Json answer(const QString &text, int pieces = 2, int delayMs = 0)
{
    Json chunks = Json::array();
    const QStringList words = text.split(QLatin1Char(' '));
    const qsizetype per = std::max<qsizetype>(1, (words.size() + pieces - 1) / pieces);
    for (qsizetype i = 0; i < words.size(); i += per) {
        QString chunk = words.mid(i, per).join(QLatin1Char(' '));
        if (i + per < words.size())
            chunk += QLatin1Char(' ');
        chunks.push_back(chunk.toStdString());
    }
    return { { "chunks", chunks }, { "finish_reason", "stop" }, { "delay_ms", delayMs } };
}

Json script(const Json &responses)
{
    return { { "responses", responses } };
}

// Every lane talks to the same fake server through the real chat client.
engines::LaneEngineFactory serverEngines(const FakeServer &server)
{
    return [url = server.baseUrl()](const core::Lane &) -> LaneEngine {
        return [url](ChatPrompt prompt, CancelToken token, TextCallback onText) {
            return askFakeServer(url, std::move(prompt), std::move(token), std::move(onText));
        };
    };
}

// An engine that keeps talking after its request was cancelled: once the real client returns it
// sends one more piece and answers "LATE" as if nothing had happened.
QCoro::Task<GenerationResult> askServerThenLinger(
    QString baseUrl, ChatPrompt prompt, CancelToken token, TextCallback onText)
{
    GenerationResult result = co_await askFakeServer(baseUrl, std::move(prompt), token, onText);
    onText(QStringLiteral(" LATE"));
    result.text = QStringLiteral("LATE");
    result.error.reset();
    co_return result;
}

engines::LaneEngineFactory lingeringEngines(const FakeServer &server)
{
    return [url = server.baseUrl()](const core::Lane &) -> LaneEngine {
        return [url](ChatPrompt prompt, CancelToken token, TextCallback onText) {
            return askServerThenLinger(
                url, std::move(prompt), std::move(token), std::move(onText));
        };
    };
}

// The user prompts the server received, oldest first.
QStringList sentUserPrompts(const FakeServer &server)
{
    QStringList prompts;
    for (const Json &entry : server.requests()) {
        if (entry.value("path", "") != "/v1/chat/completions")
            continue;
        const Json body = *core::decodeJson(entry["body"].get<std::string>());
        prompts << QString::fromStdString(body["messages"][1]["content"].get<std::string>());
    }
    return prompts;
}

// Keystrokes at a user's pace: each text in turn, `pace` apart.
QCoro::Task<void> type(WorkspaceController *controller, QStringList states, bool composing,
    std::chrono::milliseconds pace)
{
    for (qsizetype i = 0; i < states.size(); ++i) {
        controller->setInput(states[i], composing);
        if (i + 1 < states.size())
            co_await QCoro::sleepFor(pace);
    }
}

QCoro::Task<void> pickTones(
    WorkspaceController *controller, QList<int> levels, std::chrono::milliseconds pace)
{
    for (qsizetype i = 0; i < levels.size(); ++i) {
        controller->setToneLevel(levels[i]);
        if (i + 1 < levels.size())
            co_await QCoro::sleepFor(pace);
    }
}

QStringList prefixes(const QString &word)
{
    QStringList states;
    for (qsizetype i = 1; i <= word.size(); ++i)
        states << word.left(i);
    return states;
}

class Workspace : public testing::Test
{
protected:
    struct Started
    {
        QString requestId;
        QString trigger;
        qint64 at = 0; // ms on `clock`
    };

    void start(const Json &responses, int lanes = 1, std::int64_t autoRunMs = 0,
        core::AppPreferences preferences = {}, WorkspaceTimings timings = {})
    {
        server = std::make_unique<FakeServer>(script(responses));
        config.machineId = QStringLiteral("test-machine");
        config.autoRunMs = autoRunMs;
        config.lanes.clear();
        for (int i = 0; i < lanes; ++i) {
            config.lanes.append({ QStringLiteral("tag-%1").arg(i),
                core::EngineSpec::llamaServer(QStringLiteral("/models/m.gguf"), 58940 + i), {} });
        }
        controller = std::make_unique<WorkspaceController>(config,
            core::DataFolder::openAt(dir.path()), std::move(preferences), engineFactory(*server),
            sink, timings);
        QObject::connect(controller.get(), &WorkspaceController::requestStarted,
            [this](const QString &id, const QString &trigger) {
                started.append({ id, trigger, clock.elapsed() });
            });
        clock.start();
    }

    bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = 15s)
    {
        return waitForController(*controller, done, limit);
    }

    bool allLanesDone() { return waitForAllLanesDone(*controller); }

    // Types the text, runs it and waits for every lane.
    void runText(const QString &text)
    {
        controller->setInput(text);
        controller->run();
        ASSERT_TRUE(allLanesDone());
    }

    QTemporaryDir dir;
    std::function<engines::LaneEngineFactory(const FakeServer &)> engineFactory = serverEngines;
    core::AppConfig config;
    std::unique_ptr<FakeServer> server;
    RecordingSink sink;
    std::unique_ptr<WorkspaceController> controller;
    QList<Started> started;
    QElapsedTimer clock;
};

} // namespace

// ---- When requests start ----

TEST_F(Workspace, TypingStartsOneRequestAfterTheLastKeystroke)
{
    // A delay far above the pace, so a busy machine cannot stretch a pause past it.
    start(Json::array({ answer(QStringLiteral("Hello there.")) }), 1, 1200);

    runTask(type(controller.get(), prefixes(QStringLiteral("Hello there")), false, 80ms));
    const qint64 lastKeystroke = clock.elapsed();
    EXPECT_TRUE(started.isEmpty());

    ASSERT_TRUE(waitUntil([this] { return !started.isEmpty(); }));
    EXPECT_GE(started[0].at - lastKeystroke, 1190);
    EXPECT_EQ(started[0].trigger, QStringLiteral("auto"));
    ASSERT_TRUE(allLanesDone());
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(controller->laneResults()[0].shownText, QStringLiteral("Hello there."));
    EXPECT_EQ(controller->currentRequest()->record["trigger"], "auto");
}

TEST_F(Workspace, NoAutoRunDuringAComposition)
{
    start(Json::array({ answer(QStringLiteral("안녕하세요.")) }), 1, 100);

    // Pauses longer than the auto-run delay, all inside one composition.
    runTask(type(controller.get(), prefixes(QStringLiteral("안녕하세요")), true, 200ms));
    runTask(QCoro::sleepFor(200ms)); // the user pauses before committing
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(controller->canRun());

    const qint64 committed = clock.elapsed();
    controller->setInput(QStringLiteral("안녕하세요"), false);
    ASSERT_TRUE(waitUntil([this] { return !started.isEmpty(); }));
    EXPECT_GE(started[0].at - committed, 95);
    ASSERT_TRUE(allLanesDone());
    EXPECT_EQ(started.size(), 1);
}

TEST_F(Workspace, QuickToneChangesMakeOneRequest)
{
    // A debounce far above the pace, so a busy machine cannot stretch a pause past it.
    WorkspaceTimings timings;
    timings.toneDebounce = 1500ms;
    start(Json::array({ answer(QStringLiteral("Hello there.")) }), 1, 0, {}, timings);
    runText(QStringLiteral("Hello there"));
    started.clear();

    const qint64 begin = clock.elapsed();
    runTask(pickTones(controller.get(), { 2, 3, 2 }, 100ms));
    const qint64 lastChange = clock.elapsed();
    ASSERT_LT(lastChange - begin, 1500);
    EXPECT_TRUE(started.isEmpty());

    ASSERT_TRUE(waitUntil([this] { return !started.isEmpty(); }));
    EXPECT_EQ(started[0].trigger, QStringLiteral("tone"));
    EXPECT_GE(started[0].at - lastChange, 1490);
    ASSERT_TRUE(allLanesDone());
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(controller->toneLevel(), 2);
    EXPECT_EQ(controller->currentKey(), QStringLiteral("rewrite:en:2:plain"));
}

TEST_F(Workspace, SettingTheSameChoiceAgainDoesNothing)
{
    start(Json::array({ answer(QStringLiteral("Hello there.")) }));
    runText(QStringLiteral("Hello there"));
    started.clear();

    const std::function<void()> sameChoices[] = {
        [this] { controller->setLanguage(QStringLiteral("en")); },
        [this] { controller->setToneLevel(1); },
        [this] { controller->setTarget(OutputTarget::Plain); },
        [this] { controller->setTask(WritingTask::Rewrite); },
    };
    for (const auto &choose : sameChoices) {
        const int revision = controller->viewRevision();
        const int generation = controller->generation();
        choose();
        EXPECT_EQ(controller->viewRevision(), revision);
        EXPECT_EQ(controller->generation(), generation);
        EXPECT_TRUE(controller->laneResults()[0].done);
        EXPECT_FALSE(controller->laneResults()[0].result.error);
    }
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(QFile::exists(core::DataFolder::openAt(dir.path()).preferencesPath()));
}

TEST_F(Workspace, OtherChoicesRunAtOnceWithTheirTrigger)
{
    start(Json::array({ answer(QStringLiteral("Hello there.")) }));
    runText(QStringLiteral("Hello there"));

    controller->setTarget(OutputTarget::Email);
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[1].trigger, QStringLiteral("target"));
    EXPECT_EQ(controller->renderFormat(), kTextFormat);
    ASSERT_TRUE(allLanesDone());

    controller->setLanguage(QStringLiteral("ko"));
    ASSERT_EQ(started.size(), 3);
    EXPECT_EQ(started[2].trigger, QStringLiteral("language"));
    EXPECT_EQ(controller->toneLevel(), 2); // Korean's default level
    ASSERT_TRUE(allLanesDone());
}

// ---- Staleness ----

TEST_F(Workspace, ACaptureWhileLanesStreamCancelsThemAndStartsAHotkeyRequest)
{
    const QString slow = QStringLiteral("one two three four five six seven eight nine ten");
    start(Json::array({ answer(slow, 10, 150) }), 3);
    controller->setInput(QStringLiteral("Draft text to polish"));
    controller->run();
    ASSERT_TRUE(waitUntil([this] {
        const auto &lanes = controller->laneResults();
        return std::all_of(lanes.cbegin(), lanes.cend(),
            [](const LaneResult &lane) { return !lane.shownText.isEmpty(); });
    }));
    const QString firstRequest = started[0].requestId;

    // What the window shows at the moment the capture is brought to the front.
    QList<LaneResult> atShow;
    controller->setShowWindow([&]() -> QCoro::Task<void> {
        atShow = controller->laneResults();
        co_return;
    });
    server->setScript(script(Json::array({ answer(QStringLiteral("Captured and polished.")) })));
    CaptureInfo capture;
    capture.text = QStringLiteral("Captured text");
    capture.inputSource = QStringLiteral("selection");
    capture.sourceApp = QStringLiteral("mail");
    runTask(controller->captureArrived(capture));

    ASSERT_EQ(atShow.size(), 3);
    for (const LaneResult &lane : atShow) {
        EXPECT_EQ(lane.requestId, firstRequest);
        EXPECT_TRUE(lane.done);
        EXPECT_EQ(lane.result.error, QStringLiteral("cancelled"));
        EXPECT_NE(lane.shownText, slow);
    }
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[1].trigger, QStringLiteral("hotkey"));
    EXPECT_EQ(controller->input(), QStringLiteral("Captured text"));

    ASSERT_TRUE(allLanesDone());
    for (const LaneResult &lane : controller->laneResults()) {
        EXPECT_EQ(lane.requestId, started[1].requestId);
        EXPECT_EQ(lane.shownText, QStringLiteral("Captured and polished."));
        EXPECT_FALSE(lane.result.error);
    }
    EXPECT_EQ(controller->currentRequest()->record["input_source"], "selection");
}

// The clipboard may hold a password copied a minute ago: a capture that fell back to it is
// shown, named, and sent nowhere until the user asks.
TEST_F(Workspace, AClipboardCaptureWaitsForTheUserToRunIt)
{
    start(Json::array({ answer(QStringLiteral("Earlier, polished.")), answer(QStringLiteral("Checked and sent.")),
              answer(QStringLiteral("Selected, polished.")) }),
        1, 5, {}, { .toneDebounce = 5ms });
    runText(QStringLiteral("Earlier words"));
    ASSERT_EQ(started.size(), 1);
    int shown = 0;
    controller->setShowWindow([&]() -> QCoro::Task<void> {
        ++shown;
        co_return;
    });

    CaptureInfo capture;
    capture.text = QStringLiteral("hunter2 or a letter");
    capture.inputSource = QStringLiteral("clipboard");
    capture.sourceApp = QStringLiteral("firefox-esr");
    capture.sourceAppName = QStringLiteral("firefox-esr");
    runTask(controller->captureArrived(capture));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(controller->input(), QStringLiteral("hunter2 or a letter"));
    EXPECT_TRUE(controller->captureHeld());
    EXPECT_EQ(controller->statusMessage(),
        QStringLiteral("Could not read the selection in firefox-esr. The clipboard text is shown instead; "
                       "press Ctrl+R to use it."));
    EXPECT_TRUE(controller->laneResults().isEmpty()); // the earlier text's results are gone

    // Nothing the user did asks for a run: choices change and the text is edited. A timer due
    // after the auto-run and tone timers fires last.
    controller->setLanguage(QStringLiteral("ko"));
    controller->setTarget(OutputTarget::Email);
    controller->setToneLevel(2);
    controller->setInput(QStringLiteral("hunter2 or a letter!"));
    runTask(QCoro::sleepFor(50ms));
    EXPECT_EQ(started.size(), 1);
    EXPECT_FALSE(controller->currentRequest());
    EXPECT_EQ(sentUserPrompts(*server).size(), 1); // the earlier run only

    controller->run(); // Ctrl+R
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[1].trigger, QStringLiteral("edit"));
    EXPECT_FALSE(controller->captureHeld());
    EXPECT_NE(controller->status().kind, WorkspaceStatus::ClipboardCapture);
    ASSERT_TRUE(allLanesDone());
    EXPECT_TRUE(sentUserPrompts(*server).last().contains(QStringLiteral("hunter2 or a letter!")));

    // A selection runs at once, as before.
    capture.inputSource = QStringLiteral("selection");
    capture.text = QStringLiteral("Selected words");
    runTask(controller->captureArrived(capture));
    ASSERT_EQ(started.size(), 3);
    EXPECT_EQ(started[2].trigger, QStringLiteral("hotkey"));
    EXPECT_FALSE(controller->captureHeld());
}

TEST_F(Workspace, LateOutputOfAStaleRequestIsDropped)
{
    engineFactory = lingeringEngines;
    start(Json::array({ answer(QStringLiteral("one two three four five six"), 6, 200) }), 2);
    QStringList seen;
    QObject::connect(controller.get(), &WorkspaceController::laneChanged, [&](const QString &id) {
        seen << controller->laneResult(id)->shownText;
    });
    controller->setInput(QStringLiteral("Draft text"));
    controller->run();
    ASSERT_TRUE(waitUntil([this] { return !controller->laneResults()[0].shownText.isEmpty(); }));

    server->setScript(script(Json::array({ answer(QStringLiteral("Fresh answer.")) })));
    controller->setInput(QStringLiteral("Draft text, edited"));
    EXPECT_TRUE(controller->laneResults().isEmpty());
    controller->run();
    ASSERT_TRUE(allLanesDone());
    // The lingering engine of the new request speaks last, and is the one that counts.
    for (const LaneResult &lane : controller->laneResults())
        EXPECT_EQ(lane.shownText, QStringLiteral("LATE"));
    for (const QString &text : seen)
        EXPECT_FALSE(text.startsWith(QStringLiteral("one")) && text.contains(QStringLiteral("LATE")))
            << text.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("Fresh answer. LATE")));
}

TEST_F(Workspace, CancelMarksRunningLanesAndKeepsTheirPlace)
{
    start(Json::array({ answer(QStringLiteral("one two three four five six"), 6, 200) }), 2);
    controller->setInput(QStringLiteral("Draft text"));
    controller->run();
    ASSERT_TRUE(waitUntil([this] { return !controller->laneResults()[0].shownText.isEmpty(); }));
    const int revision = controller->viewRevision();

    controller->cancel();
    EXPECT_GT(controller->viewRevision(), revision);
    EXPECT_FALSE(controller->currentRequest());
    ASSERT_EQ(controller->laneResults().size(), 2);
    for (const LaneResult &lane : controller->laneResults()) {
        EXPECT_TRUE(lane.done);
        EXPECT_EQ(lane.result.error, QStringLiteral("cancelled"));
    }
}

TEST_F(Workspace, ThreeLanesAreShownInARecordedRandomOrder)
{
    start(Json::array({ answer(QStringLiteral("Fine.")) }), 3);
    QSet<QString> orders;
    for (int i = 0; i < 12 && orders.size() < 2; ++i) {
        runText(QStringLiteral("Text number %1").arg(i));
        QStringList shown;
        for (const LaneResult &lane : controller->laneResults())
            shown << lane.laneId;
        QStringList sorted = shown;
        sorted.sort();
        EXPECT_EQ(sorted, (QStringList { "a", "b", "c" }));
        EXPECT_EQ(controller->currentRequest()->record["left_lane"], shown[0].toStdString());
        orders.insert(shown.join(QString()));
    }
    EXPECT_EQ(orders.size(), 2); // twelve draws of one order in a row: 1 in 6^11
}

// ---- Input ----

TEST_F(Workspace, ClearingTheInput)
{
    start(Json::array({ answer(QStringLiteral("Hello there.")) }));
    const AuthorInput terms { { QStringLiteral("there") }, {}, QStringLiteral("keep it short") };

    // Rewrite: a blank input starts a new document and drops the author input.
    runText(QStringLiteral("Hello there"));
    controller->applyGuidance(terms);
    ASSERT_TRUE(allLanesDone());
    ASSERT_TRUE(controller->identifiers().documentId);
    const int authorRevision = controller->authorInputRevision();
    controller->setInput(QStringLiteral("   "));
    EXPECT_TRUE(controller->laneResults().isEmpty());
    EXPECT_EQ(controller->identifiers(), DocumentIdentifiers {});
    EXPECT_TRUE(controller->committedAuthorInput().isEmpty());
    EXPECT_GT(controller->authorInputRevision(), authorRevision);
    EXPECT_FALSE(controller->hasRunnableInput());

    // Compose: the author input is the request, so it stays.
    controller->setTask(WritingTask::Compose);
    controller->setInput(QStringLiteral("Thank the team for the launch"));
    controller->applyGuidance(terms);
    ASSERT_TRUE(allLanesDone());
    controller->setInput(QStringLiteral("  "));
    EXPECT_EQ(controller->committedAuthorInput(), terms);
    EXPECT_TRUE(controller->hasRunnableInput()); // the editing request is runnable on its own
}

TEST_F(Workspace, DocumentIdentifiersFollowTheText)
{
    start(Json::array({ answer(QStringLiteral("Hello there.")) }));
    runText(QStringLiteral("Hello there"));
    const Json first = controller->currentRequest()->record;
    controller->run();
    ASSERT_TRUE(allLanesDone());
    const Json second = controller->currentRequest()->record;
    const Json &one = first["provenance"];
    const Json &two = second["provenance"];
    EXPECT_EQ(two["document_id"], one["document_id"]);
    EXPECT_EQ(two["source_revision_id"], one["source_revision_id"]);
    EXPECT_EQ(two["parent_request_id"], first["id"]);

    runText(QStringLiteral("Hello there!"));
    const Json edited = controller->currentRequest()->record["provenance"];
    EXPECT_EQ(edited["document_id"], one["document_id"]);
    EXPECT_NE(edited["source_revision_id"], one["source_revision_id"]);
    EXPECT_EQ(edited["source_revision"], one["source_revision"].get<int>() + 1);

    EXPECT_FALSE(edited.contains("author_input"));
    EXPECT_FALSE(controller->currentRequest()->record.contains("author_input"));
    EXPECT_TRUE(edited["author_input_sha256"].is_string());

    // Clearing the text starts a new document.
    controller->setInput(QStringLiteral(" "));
    runText(QStringLiteral("Hello there!"));
    const Json cleared = controller->currentRequest()->record["provenance"];
    EXPECT_NE(cleared["document_id"], one["document_id"]);
    EXPECT_EQ(cleared["source_revision"], 1);
    EXPECT_TRUE(cleared["parent_request_id"].is_null());

    // So does a capture.
    CaptureInfo capture;
    capture.text = QStringLiteral("Hello there!");
    runTask(controller->captureArrived(capture));
    ASSERT_TRUE(allLanesDone());
    const Json captured = controller->currentRequest()->record["provenance"];
    EXPECT_NE(captured["document_id"], cleared["document_id"]);
    EXPECT_EQ(captured["source_revision"], 1);
    EXPECT_TRUE(captured["parent_request_id"].is_null());
}

// ---- History ----

TEST_F(Workspace, HistoryKeepsTheLastFiftyRuns)
{
    start(Json::array({ answer(QStringLiteral("Fine.")) }));
    for (int i = 0; i <= kHistoryLimit; ++i) {
        controller->setInput(QStringLiteral("Text %1").arg(i));
        controller->run();
    }
    controller->run(); // the same text again adds nothing
    ASSERT_EQ(controller->history().size(), kHistoryLimit);
    EXPECT_EQ(controller->history().first(), QStringLiteral("Text 1"));
    EXPECT_EQ(controller->history().last(), QStringLiteral("Text 50"));
    EXPECT_EQ(controller->historyPosition(), kHistoryLimit - 1);

    controller->stepHistory(+1); // past the end: nothing
    EXPECT_EQ(controller->input(), QStringLiteral("Text 50"));
    EXPECT_TRUE(controller->currentRequest());

    controller->stepHistory(-1);
    EXPECT_EQ(controller->input(), QStringLiteral("Text 49"));
    EXPECT_EQ(controller->historyPosition(), kHistoryLimit - 2);
    EXPECT_FALSE(controller->currentRequest());
    EXPECT_TRUE(controller->laneResults().isEmpty());
    EXPECT_EQ(controller->identifiers(), DocumentIdentifiers {});

    // Running an older entry keeps the list; a new text then replaces the entries after it.
    controller->run();
    EXPECT_EQ(controller->history().size(), kHistoryLimit);
    EXPECT_EQ(controller->historyPosition(), kHistoryLimit - 2);
    controller->setInput(QStringLiteral("Something new"));
    controller->run();
    EXPECT_EQ(controller->history().size(), kHistoryLimit);
    EXPECT_EQ(controller->history().last(), QStringLiteral("Something new"));
    EXPECT_EQ(controller->history()[kHistoryLimit - 2], QStringLiteral("Text 49"));
}

// ---- Writing tools ----

TEST_F(Workspace, RestoreAndRedoSwapTheResultsOfAnApply)
{
    start(Json::array({ answer(QStringLiteral("First answer about the world.")),
        answer(QStringLiteral("Second answer about the world.")) }));
    runText(QStringLiteral("Hello world"));
    EXPECT_FALSE(controller->canRestore());

    const AuthorInput terms { { QStringLiteral("world") }, {}, {} };
    controller->applyGuidance(terms);
    EXPECT_EQ(started.last().trigger, QStringLiteral("guidance"));
    ASSERT_TRUE(allLanesDone());
    EXPECT_EQ(controller->laneResults()[0].shownText, QStringLiteral("Second answer about the world."));
    ASSERT_TRUE(controller->canRestore());
    EXPECT_FALSE(controller->canRedo());

    const int generation = controller->generation();
    controller->restoreOrRedo();
    EXPECT_EQ(controller->laneResults()[0].shownText, QStringLiteral("First answer about the world."));
    EXPECT_TRUE(controller->committedAuthorInput().isEmpty());
    EXPECT_FALSE(controller->inputHashAtGuidance());
    EXPECT_TRUE(controller->canRedo());
    EXPECT_FALSE(controller->canRestore());
    EXPECT_EQ(started.size(), 2); // no request runs

    controller->restoreOrRedo();
    EXPECT_EQ(controller->laneResults()[0].shownText, QStringLiteral("Second answer about the world."));
    EXPECT_EQ(controller->committedAuthorInput(), terms);
    EXPECT_TRUE(controller->canRestore());
    EXPECT_GT(controller->generation(), generation);

    // Another text makes the snapshot meaningless.
    controller->setInput(QStringLiteral("Hello world again"));
    EXPECT_FALSE(controller->restoreSnapshot());
    EXPECT_FALSE(controller->canRestore());
}

TEST_F(Workspace, NoRequestWhileTheWritingToolsAreOpen)
{
    start(Json::array({ answer(QStringLiteral("Hello there.")) }), 1, 100);
    controller->setInput(QStringLiteral("Hello there"));
    controller->updatePendingAuthorInput({ { QStringLiteral("there") }, {}, {} });
    EXPECT_TRUE(controller->writingToolsOpen());
    EXPECT_FALSE(controller->canRun());
    controller->run();
    runTask(type(controller.get(), { QStringLiteral("Hello there!") }, false, 0ms));
    runTask(QCoro::sleepFor(250ms)); // longer than the auto-run delay, tools still open
    EXPECT_TRUE(started.isEmpty());

    EXPECT_EQ(controller->pendingAuthorInput()->protectedTerms, QStringList { "there" });
    EXPECT_FALSE(controller->clearGuidance(true)); // a panel field is composing
    EXPECT_TRUE(controller->clearGuidance());
    EXPECT_FALSE(controller->writingToolsOpen());
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].trigger, QStringLiteral("guidance"));
    EXPECT_FALSE(controller->clearGuidance()); // nothing left to clear
    ASSERT_TRUE(allLanesDone());
}

TEST_F(Workspace, TypingMovesTheNotesOfCommittedAndPendingAuthorInput)
{
    start(Json::array({ answer(QStringLiteral("Fine.")) }));
    const QString text = QStringLiteral("Ship it at launch time");
    const AuthorNote note { QStringLiteral("1-0"), QStringLiteral("the public release"),
        QStringLiteral("launch"), int(text.indexOf(QStringLiteral("launch"))), false };
    controller->setInput(text);
    controller->applyGuidance({ {}, { note }, {} });
    ASSERT_TRUE(allLanesDone());
    controller->updatePendingAuthorInput(controller->committedAuthorInput());

    controller->setInput(QStringLiteral("Please ") + text);
    EXPECT_EQ(controller->committedAuthorInput().authorNotes[0].start, note.start + 7);
    EXPECT_EQ(controller->pendingAuthorInput()->authorNotes[0].start, note.start + 7);
    EXPECT_FALSE(controller->committedAuthorInput().authorNotes[0].detached);

    controller->setInput(QStringLiteral("Please Ship it at lunch time"));
    EXPECT_TRUE(controller->committedAuthorInput().authorNotes[0].detached);
    EXPECT_TRUE(controller->pendingAuthorInput()->authorNotes[0].detached);
}

TEST_F(Workspace, RefineThenApplySendsTheDraftForRevision)
{
    const QString draft = QStringLiteral("Dear team, thank you for the launch.");
    start(Json::array({ answer(draft), answer(QStringLiteral("Thanks, team.")) }));
    controller->setTask(WritingTask::Compose);
    runText(QStringLiteral("Thank the team for the launch"));
    ASSERT_TRUE(controller->canRefine(QStringLiteral("a")));

    controller->refine(QStringLiteral("a"));
    ASSERT_TRUE(controller->revisionSource());
    EXPECT_EQ(controller->revisionSource()->text, draft);
    EXPECT_EQ(controller->revisionSource()->originalIntent,
        QStringLiteral("Thank the team for the launch"));
    EXPECT_TRUE(controller->revisionSource()->inputIsRequest);
    EXPECT_FALSE(controller->hasRunnableInput()); // waits for the revision request

    controller->applyGuidance({ {}, {}, QStringLiteral("Make it shorter") });
    ASSERT_TRUE(allLanesDone());
    const QStringList prompts = sentUserPrompts(*server);
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[1].contains(draft)) << prompts[1].toStdString();
    EXPECT_TRUE(prompts[1].contains(QStringLiteral("Make it shorter")));
    EXPECT_EQ(controller->laneResults()[0].shownText, QStringLiteral("Thanks, team."));

    // Compose again goes back to the original intent without the draft.
    controller->composeAgain();
    EXPECT_FALSE(controller->revisionSource());
    EXPECT_EQ(started.last().trigger, QStringLiteral("compose_again"));
    ASSERT_TRUE(allLanesDone());
}

// ---- Ratings ----

TEST_F(Workspace, RatingsOfAnEndedRequest)
{
    struct Case
    {
        const char *name;
        bool doNotLog;
        QString capturedFrom;
        int events;
    };
    const Case cases[] = {
        { "typed", false, {}, 1 },
        { "do not log", true, {}, 0 },
        { "captured", false, QStringLiteral("mail"), 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sink.events.clear();
        start(Json::array({ answer(QStringLiteral("Fine.")) }), 2);
        if (!c.capturedFrom.isEmpty()) {
            CaptureInfo capture;
            capture.text = QStringLiteral("Captured words");
            capture.sourceApp = c.capturedFrom;
            runTask(controller->captureArrived(capture));
        }
        runText(QStringLiteral("Some words"));
        if (c.doNotLog)
            controller->toggleDoNotLog();
        const QString rated = controller->laneResults()[1].laneId;
        controller->setRating(rated, QString::fromLatin1(kRatingUp));
        const QString requestId = controller->currentRequest()->requestId;
        controller->setInput(QStringLiteral("Other words"));
        ASSERT_EQ(sink.events.size(), c.events);
        if (c.events == 0)
            continue;
        EXPECT_EQ(sink.events[0].id, requestId);
        EXPECT_EQ(sink.events[0].sourceApp, c.capturedFrom);
        const Json &ratings = sink.events[0].payload["ratings"];
        ASSERT_EQ(ratings.size(), 1u);
        EXPECT_EQ(ratings[0]["rating"], "up");
        EXPECT_EQ(ratings[0]["model_tag"],
            QStringLiteral("tag-%1").arg(rated == QStringLiteral("a") ? 0 : 1).toStdString());
    }
}

TEST_F(Workspace, OnlyAFinishedUsableLaneTakesTheUsersEdit)
{
    start(Json::array({ answer(QStringLiteral("Fine words.")),
                          Json { { "status", 500 }, { "body", "broken" } } }),
        2);
    runText(QStringLiteral("Some words"));
    const LaneResult *good = nullptr;
    const LaneResult *failed = nullptr;
    for (const LaneResult &lane : controller->laneResults())
        (lane.result.error ? failed : good) = &lane;
    ASSERT_TRUE(good && failed);
    const QString goodId = good->laneId;
    const QString failedId = failed->laneId;

    int notices = 0;
    QObject::connect(controller.get(), &WorkspaceController::laneChanged,
        [&](const QString &lane) { notices += lane == goodId; });
    controller->setShownText(goodId, QStringLiteral("My own words."));
    controller->setShownText(failedId, QStringLiteral("Not allowed"));
    EXPECT_EQ(controller->laneResult(goodId)->shownText, QStringLiteral("My own words."));
    EXPECT_EQ(controller->laneResult(failedId)->shownText, QString());
    EXPECT_EQ(notices, 1);
}

TEST_F(Workspace, ApplyingThePendingAuthorInputItselfKeepsIt)
{
    start(Json::array({ answer(QStringLiteral("Fine words.")) }));
    controller->setInput(QStringLiteral("Check the API docs"));
    AuthorInput pending;
    pending.protectedTerms = { QStringLiteral("API") };
    pending.editingRequest = QStringLiteral("Keep it short");
    controller->updatePendingAuthorInput(pending);
    // The very object the apply drops first.
    controller->applyGuidance(*controller->pendingAuthorInput());
    EXPECT_EQ(controller->committedAuthorInput(), pending);
    EXPECT_FALSE(controller->pendingAuthorInput().has_value());
    ASSERT_TRUE(allLanesDone());
}

TEST_F(Workspace, ACaptureFromAnExcludedAppIsRefused)
{
    config.excludedApps = { QStringLiteral("Secrets") };
    start(Json::array({ answer(QStringLiteral("Fine.")) }));
    runText(QStringLiteral("Some words"));
    const int generation = controller->generation();

    CaptureInfo capture;
    capture.text = QStringLiteral("Private words");
    capture.sourceApp = QStringLiteral("secrets"); // the case does not matter here
    runTask(controller->captureArrived(capture));
    EXPECT_EQ(controller->statusMessage(), QString::fromLatin1(kExcludedAppStatus));
    EXPECT_EQ(controller->input(), QStringLiteral("Some words"));
    EXPECT_EQ(controller->generation(), generation);
    EXPECT_EQ(started.size(), 1);
}

// ---- Preferences ----

TEST_F(Workspace, ChoicesAreSavedWithTheirKeysAndRestored)
{
    core::AppPreferences stored(Json {
        { "updates.enabled", true }, { "output.languages", { "ko", "ja" } }, { "last.tone.ko", 3 } });
    start(Json::array({ answer(QStringLiteral("Fine.")) }), 1, 0, stored);
    EXPECT_EQ(controller->chosenLanguages(), (QStringList { "en", "ko", "ja" }));
    EXPECT_EQ(controller->language().code, QStringLiteral("en"));

    controller->setLanguage(QStringLiteral("ko"));
    EXPECT_EQ(controller->toneLevel(), 3);
    controller->setTarget(OutputTarget::Email);
    runTask(core::DataFolder::openAt(dir.path()).drain());

    const Json saved = core::DataFolder::openAt(dir.path()).readPreferences();
    QStringList keys;
    for (const auto &item : saved.items())
        keys << QString::fromStdString(item.key());
    EXPECT_EQ(keys,
        (QStringList { "updates.enabled", "output.languages", "last.tone.ko", "uiLanguage",
            "last.lang", "last.target", "last.format", "alwaysOnTop", "theme_mode" }));
    EXPECT_EQ(saved["last.lang"], "ko");
    EXPECT_EQ(saved["last.target"], "email");
    EXPECT_EQ(saved["last.format"], "text");
    EXPECT_EQ(saved["alwaysOnTop"], false);
    EXPECT_EQ(saved["theme_mode"], "system");
    // Without a saved choice the language shown is the system's, and that is what is saved.
    EXPECT_EQ(saved["uiLanguage"], l10n::normalizeUiLanguage(core::systemLanguageTag()).toStdString());

    controller->setUiLanguage(QStringLiteral("de"));
    controller->setChosenLanguages({ QStringLiteral("ja"), QStringLiteral("xx"), QStringLiteral("ko") });
    controller->setAlwaysOnTop(true);
    controller->setThemeMode(QStringLiteral("dark"));
    const Json later = core::DataFolder::openAt(dir.path()).readPreferences();
    EXPECT_EQ(later["uiLanguage"], "de");
    EXPECT_EQ(later["output.languages"], Json({ "en", "ja", "ko" }));
    EXPECT_EQ(later["alwaysOnTop"], true);
    EXPECT_EQ(later["theme_mode"], "dark");

    WorkspaceController restored(config, core::DataFolder::openAt(dir.path()),
        core::AppPreferences(later), serverEngines(*server), sink);
    EXPECT_EQ(restored.language().code, QStringLiteral("ko"));
    EXPECT_EQ(restored.toneLevel(), 3);
    EXPECT_EQ(restored.target(), OutputTarget::Email);
    EXPECT_EQ(restored.renderFormat(), kTextFormat);
    EXPECT_EQ(restored.uiLanguage(), QStringLiteral("de"));
    EXPECT_TRUE(restored.alwaysOnTop());
    EXPECT_EQ(restored.themeMode(), QStringLiteral("dark"));
}

TEST_F(Workspace, AFailedSaveShowsInTheStatusLine)
{
    start(Json::array({ answer(QStringLiteral("Fine.")) }));
    const QString blocker = core::DataFolder::openAt(dir.path()).preferencesPath();
    ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/inside")));

    controller->setTarget(OutputTarget::Slack);
    ASSERT_TRUE(waitUntil(
        [this] { return controller->statusMessage().startsWith(QStringLiteral("Could not save: ")); }));
    EXPECT_EQ(controller->target(), OutputTarget::Slack); // the choice stays for the session
}

TEST_F(Workspace, UnverifiedChoicesAndTruncatedCapturesSetTheStatus)
{
    start(Json::array({ answer(QStringLiteral("Fine.")) }));
    runText(QStringLiteral("Some words"));
    EXPECT_EQ(controller->statusMessage(), QString());

    controller->setTarget(OutputTarget::Email);
    EXPECT_EQ(controller->statusMessage(), QString::fromLatin1(kUnverifiedStatus));
    ASSERT_TRUE(allLanesDone());

    CaptureInfo capture;
    capture.text = QStringLiteral("Part of a long selection");
    capture.sourceApp = QStringLiteral("editor");
    capture.captureTruncated = true;
    runTask(controller->captureArrived(capture));
    EXPECT_EQ(controller->statusMessage(), QString::fromLatin1(kTruncatedCaptureStatus));
    ASSERT_TRUE(allLanesDone());

    controller->setTask(WritingTask::Compose);
    EXPECT_EQ(controller->statusMessage(), QString());
}

// ---- Through the supervisor's own server ----

namespace {

// A local lane served by fake-llama-server under the real supervisor, reached through the
// application's lane-engine factory.
class WorkspaceEndToEnd : public testing::Test
{
protected:
    void SetUp() override
    {
        saved = engines::engineTimings();
        engines::engineTimings().healthPoll = 50ms;
        engines::engineTimings().health = 500ms;
        engines::engineTimings().loadLimit = 10000ms;
        writeFile(temp.filePath(QStringLiteral("model.gguf")), "GGUF");
        config.llamaServer = FakeServer::program();
        config.machineId = QStringLiteral("test-machine");
        config.autoRunMs = 0;
        config.lanes = { { QStringLiteral("gemma"),
            core::EngineSpec::llamaServer(
                temp.filePath(QStringLiteral("model.gguf")), engines::freePort()),
            std::nullopt } };
    }
    void TearDown() override
    {
        controller.reset();
        runTask(supervisor.stopAll());
        engines::engineTimings() = saved;
    }

    void start(const Json &responses)
    {
        writeFile(temp.filePath(QStringLiteral("script.json")),
            core::encodeJsonFile(script(responses)));
        runTask(supervisor.startAll());
        controller = std::make_unique<WorkspaceController>(config,
            core::DataFolder::openAt(temp.path()), core::AppPreferences(),
            engines::engineFactory(supervisor, config), sink);
    }

    bool allLanesDone()
    {
        QEventLoop loop;
        const auto done = [this] {
            const auto &lanes = controller->laneResults();
            return !lanes.isEmpty()
                && std::all_of(lanes.cbegin(), lanes.cend(),
                    [](const LaneResult &lane) { return lane.done; });
        };
        QObject::connect(controller.get(), &WorkspaceController::changed, &loop, [&] {
            if (done())
                loop.quit();
        });
        QTimer::singleShot(20s, &loop, &QEventLoop::quit);
        if (!done())
            loop.exec();
        return done();
    }

    // The system and user prompts of every chat request the server answered.
    QList<ChatPrompt> sentPrompts() const
    {
        QList<ChatPrompt> prompts;
        const QList<QByteArray> lines
            = readFile(temp.filePath(QStringLiteral("requests.log"))).split('\n');
        for (const QByteArray &line : lines) {
            if (line.isEmpty())
                continue;
            const Json entry = *core::decodeJson(line.toStdString());
            if (entry.value("path", "") != "/v1/chat/completions")
                continue;
            const Json body = *core::decodeJson(entry["body"].get<std::string>());
            prompts.append(
                { QString::fromStdString(body["messages"][0]["content"].get<std::string>()),
                    QString::fromStdString(body["messages"][1]["content"].get<std::string>()) });
        }
        return prompts;
    }

    engines::EngineTimings saved;
    QTemporaryDir temp;
    ScopedEnv scriptPath { "FAKE_LLAMA_SCRIPT",
        temp.filePath(QStringLiteral("script.json")).toUtf8() };
    ScopedEnv logPath { "FAKE_LLAMA_LOG", temp.filePath(QStringLiteral("requests.log")).toUtf8() };
    core::AppConfig config;
    engines::ServerSupervisor supervisor { config, temp.filePath(QStringLiteral("logs")) };
    RecordingSink sink;
    std::unique_ptr<WorkspaceController> controller;
};

} // namespace

TEST_F(WorkspaceEndToEnd, ADroppedProtectedTermIsAskedForAgain)
{
    const QString kept = QStringLiteral("Velkarion ships the QCoro build tomorrow.");
    start(Json::array(
        { answer(QStringLiteral("Velkarion ships the Qcoro build tomorrow.")), answer(kept) }));
    controller->setInput(QStringLiteral("Velkarion ships the QCoro build tomorow"));
    controller->applyGuidance({ { QStringLiteral("Velkarion"), QStringLiteral("QCoro") }, {}, {} });
    ASSERT_TRUE(allLanesDone());

    const LaneResult &lane = controller->laneResults()[0];
    EXPECT_FALSE(lane.result.error) << lane.result.error->toStdString();
    EXPECT_EQ(lane.shownText, kept);
    const QList<ChatPrompt> sent = sentPrompts();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].system, lane.bundle.systemPrompt);
    EXPECT_EQ(sent[1].system, protectedTermsRetryPrompt(lane.bundle, { QStringLiteral("QCoro") }));
    EXPECT_EQ(sent[1].user, sent[0].user);
}

TEST_F(WorkspaceEndToEnd, AnInstructionHeadIsCorrectedInTwoSegments)
{
    start(Json::array({ answer(QStringLiteral("Please fix this.")),
        answer(QStringLiteral("The meeting was postponed to next week.")) }));
    controller->setInput(QStringLiteral("Please fix this: 회의가 다음 주로 연기되었습니다"));
    controller->run();
    ASSERT_TRUE(allLanesDone());

    const LaneResult &lane = controller->laneResults()[0];
    EXPECT_FALSE(lane.result.error) << lane.result.error->toStdString();
    EXPECT_EQ(lane.shownText,
        QStringLiteral("Please fix this: The meeting was postponed to next week."));
    EXPECT_EQ(sentPrompts().size(), 2);
    EXPECT_EQ(lane.result.segments.size(), 1u);
    const QString version = QString::fromStdString(
        controller->currentRequest()->record["prompt_version"].get<std::string>());
    EXPECT_TRUE(version.endsWith(QStringLiteral("+boundary-v8b"))) << version.toStdString();
    EXPECT_EQ(controller->statusMessage(), QString::fromLatin1(kUnverifiedStatus));
}

TEST_F(WorkspaceEndToEnd, ASystemLaneAnswersBesideALocalServer)
{
    const QString local = QStringLiteral("The release moves to Friday.");
    const QString system = QStringLiteral("The release is moving to Friday.");
    FakeSystemModel native;
    // The platform's model sends the answer so far each time.
    native.answer = { FakeSystemModel::text(QStringLiteral("The release")),
        FakeSystemModel::text(QStringLiteral("The release is moving")), FakeSystemModel::text(system),
        FakeSystemModel::event(QStringLiteral("done")) };
    config.lanes.append({ QStringLiteral("system"), core::EngineSpec::system(), std::nullopt });
    start(Json::array({ answer(local) }));
    EXPECT_EQ(supervisor.statusOf(QStringLiteral("system")), QStringLiteral("ready"));
    controller->setInput(QStringLiteral("the release move to friday"));
    controller->run();
    ASSERT_TRUE(allLanesDone());

    const auto &lanes = controller->laneResults();
    ASSERT_EQ(lanes.size(), 2);
    for (const LaneResult &lane : lanes) {
        const bool isSystem = lane.lane.engine.kind == core::EngineKind::System;
        EXPECT_FALSE(lane.result.error) << lane.result.error->toStdString();
        EXPECT_EQ(lane.shownText, isSystem ? system : local);
        if (!isSystem)
            continue;
        const QList<QVariant> sent = native.argumentsOf(QStringLiteral("respond"));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].toMap().value(QStringLiteral("instructions")).toString(), lane.bundle.systemPrompt);
        EXPECT_EQ(sent[0].toMap().value(QStringLiteral("prompt")).toString(), lane.bundle.userPrompt);
    }
    EXPECT_EQ(sentPrompts().size(), 1);
}
