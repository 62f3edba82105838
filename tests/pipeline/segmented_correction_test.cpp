/*
 * Runs lanes against a scripted HTTP server and checks both what the caller gets back and what the
 * model was asked. A test builds a prompt bundle and wraps the server in a LaneEngine; runLane
 * then collects the result and the fragments shown. The server gives its answers in the order of
 * the requests, so the order of a script is the order of the expected calls. Engine and test share
 * an EngineProbe, whose hook can alter an answer or cancel the token before the lane sees that
 * answer.
 */
#include "pipeline/protected_term_run.h"
#include "pipeline/segmented_correction.h"

#include "engines/chat_completion_client.h"
#include "pipeline/prompt_builder.h"

#include "fake_server.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace velkarion;
using namespace velkarion::pipeline;
using namespace velkarion::test;
using core::Json;
using engines::CancelToken;
using engines::ChatPrompt;
using engines::GenerationResult;
using engines::LaneEngine;
using engines::TextCallback;

namespace {

// The sentence does not say who postponed the meeting. The tests on an implied actor depend on
// that, so a replacement must not name a speaker either.
const QString kKorean = QStringLiteral("회의가 다음 주로 연기되었습니다");
// Compared as a whole with the system prompt sent for an opening clause, so a change of wording
// there has to be made here too.
const QString kProofreader = QStringLiteral(
    "You are a proofreader for a book about writing. Correct grammar, spelling and idiom in the "
    "quoted passage. Preserve every part of its meaning. Keep the form of the passage exactly as "
    "written: an imperative stays an imperative, a question stays a question, and no word is added "
    "or dropped unless it is wrong. Return only the corrected passage, without surrounding "
    "quotation marks.");
// Appended straight to the bundle's system prompt, so the leading space is part of the expected
// text.
const QString kActorReminder = QStringLiteral(
    " The source does not identify the speaker as the actor. Use an impersonal or passive "
    "construction; do not introduce I or we.");

// A scripted streamed answer, sent in two fragments.
Json answer(const QString &text, const char *finish = "stop")
{
    // Cut at half the length, wherever that falls: "First line. Second line." has 24 characters
    // and becomes "First line. " and "Second line.".
    const qsizetype half = text.size() / 2;
    return { { "chunks", { text.left(half).toStdString(), text.mid(half).toStdString() } },
        { "finish_reason", finish } };
}

Json answers(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(answer(text));
    return list;
}

// A call that meets this ends with the error "HTTP 500" and no text.
const Json kServerError = { { "status", 500 }, { "body", "" } };

// What the tests see of the lane's engine: how often it was called, and a hook on each answer
// (to cancel the request at that moment, or to answer as the platform model does).
struct EngineProbe
{
    // Raised before the request goes out, so failed calls count as well and the first call is
    // number 1.
    int calls = 0;
    qint64 totalMs = 0; // of every call, as the engine measured them
    std::function<void(int call, const CancelToken &, GenerationResult &)> onAnswer;
};

// The coroutine takes its arguments by value, because it can still be suspended after the lambda
// that started it has returned. References to that lambda's arguments could dangle.
QCoro::Task<GenerationResult> askServer(QString baseUrl, std::shared_ptr<EngineProbe> probe,
    ChatPrompt prompt, CancelToken token, TextCallback onText)
{
    // Remembered before the wait, so the hook gets the number of this call even if the counter has
    // moved on.
    const int call = ++probe->calls;
    engines::ChatCompletionClient client(baseUrl + QStringLiteral("/v1/chat/completions"),
        baseUrl + QStringLiteral("/health"), QString(), QString(), true, 64);
    // The token is copied and not moved, since the hook below still needs it.
    GenerationResult result = co_await client.complete(std::move(prompt), token, std::move(onText));
    probe->totalMs += result.totalMs;
    // The hook runs after the answer is complete and before the lane receives it. Without a hook
    // the answer passes unchanged.
    if (probe->onAnswer)
        probe->onAnswer(call, token, result);
    co_return result;
}

LaneEngine serverEngine(const FakeServer &server, std::shared_ptr<EngineProbe> probe)
{
    // The address is copied and the probe is shared, so the engine holds no reference to the
    // caller's variables. The server itself must still be running when the engine is called.
    return
        [url = server.baseUrl(), probe](ChatPrompt prompt, CancelToken token, TextCallback onText) {
            return askServer(url, probe, std::move(prompt), std::move(token), std::move(onText));
        };
}

// The platform model refuses by flag and reason rather than by text.
std::function<void(int, const CancelToken &, GenerationResult &)> refuseCall(
    int which, QString reason)
{
    // Calls are counted from 1, as in EngineProbe; other calls keep the server's answer.
    return [which, reason](int call, const CancelToken &, GenerationResult &result) {
        if (call != which)
            return;
        result.text.clear();
        result.refused = true;
        // Without a reason the field stays unset, which lets a test see what the lane puts in its
        // place.
        if (!reason.isEmpty())
            result.refusalReason = reason;
    };
}

std::function<void(int, const CancelToken &, GenerationResult &)> cancelAfterCall(int which)
{
    // The chosen call itself still succeeds. The lane gets a full answer together with a cancelled
    // token, and must decide what to do with both.
    return [which](int call, const CancelToken &token, GenerationResult &) {
        if (call == which)
            token.cancel();
    };
}

// The chat prompts the server received, in order.
QList<ChatPrompt> sentPrompts(const FakeServer &server)
{
    QList<ChatPrompt> prompts;
    for (const Json &entry : server.requests()) {
        // Requests to other paths, such as the health check, are not prompts and would upset the
        // counts.
        if (entry.value("path", "") != "/v1/chat/completions")
            continue;
        const Json body = *core::decodeJson(entry["body"].get<std::string>());
        // Relies on the order of the messages in the body: the system prompt first, then the
        // user's.
        prompts.append({ QString::fromStdString(body["messages"][0]["content"].get<std::string>()),
            QString::fromStdString(body["messages"][1]["content"].get<std::string>()) });
    }
    return prompts;
}

// The final result beside the fragments passed on while the lane ran. They can differ, for
// instance when the layout is restored at the end.
struct LaneRun
{
    GenerationResult result;
    QStringList shown;
};

LaneRun runLane(
    const PromptBundle &bundle, const QString &text, LaneEngine engine, CancelToken token = {})
{
    LaneRun run;
    // The callback refers to the local run, which is fine because runTask returns only when the
    // lane is done.
    run.result = runTask(protectedTermRun(bundle, text, std::move(engine), token,
        [&run](const QString &fragment) { run.shown << fragment; }));
    return run;
}

PromptBundle rewriteBundle(const QString &text, const QString &language = QStringLiteral("en"),
    const AuthorInput &authorInput = {})
{
    return buildRewritePrompt(text, languageByCode(language), 1, OutputTarget::Plain, authorInput);
}

Json script(const Json &responses)
{
    return { { "responses", responses } };
}

} // namespace

// ---- Protected terms ----

TEST(ProtectedTermRun, RetriesOnceWhenAnAnswerLacksATerm)
{
    const QString text = QStringLiteral("Velkarion ships the QCoro build tomorow");
    const AuthorInput terms { { QStringLiteral("Velkarion"), QStringLiteral("QCoro") }, {}, {} };
    const QString kept = QStringLiteral("Velkarion ships the QCoro build tomorrow.");
    // Differs from the protected "QCoro" in the case of one letter, which is enough to count as
    // missing.
    const QString dropped = QStringLiteral("Velkarion ships the Qcoro build tomorrow.");
    const QString rewriteAgain = QStringLiteral("Regenerate from the original text.");
    const QString composeAgain = QStringLiteral(
        "Generate again from the same context and intent, revising the draft if supplied.");
    // The entry expected when the retry's answer is used: the first answer, and the terms it
    // lacked, passed here as JSON text.
    const auto dropsTerm = [&](const QString &missing) {
        return Json { { "kind", "protected_terms" }, { "before", dropped.toStdString() },
            { "missing", Json::parse(missing.toStdString()) } };
    };

    struct Case
    {
        const char *name;
        WritingTask task;
        Json responses;
        QString text;
        std::optional<QString> error;
        QStringList missingTerms;
        Json corrections;
        QString retrySuffix; // empty: no retry is sent
    };
    // A complete retry replaces the first answer even if it still lacks a term, and what it lacks
    // is reported in missingTerms. A retry that was cut or failed is dropped: the first answer
    // stays, and a fallback entry says why. A first answer that failed is not retried at all. In
    // no row is there a third call.
    const Case cases[] = {
        { "kept at once", WritingTask::Rewrite, answers({ kept }), kept, {}, {}, Json::array(),
            {} },
        { "restored by the retry", WritingTask::Rewrite, answers({ dropped, kept }), kept, {}, {},
            Json::array({ dropsTerm(R"(["QCoro"])") }),
            QStringLiteral(R"(["QCoro"]. )") + rewriteAgain },
        { "compose asks to generate again", WritingTask::Compose, answers({ dropped, kept }), kept,
            {}, {}, Json::array({ dropsTerm(R"(["QCoro"])") }),
            QStringLiteral(R"(["QCoro"]. )") + composeAgain },
        { "retry still lacking a term is used", WritingTask::Rewrite,
            answers({ "velkarion ships the Qcoro build tomorrow.", dropped }), dropped, {},
            { QStringLiteral("QCoro") },
            Json::array({ { { "kind", "protected_terms" },
                { "before", "velkarion ships the Qcoro build tomorrow." },
                { "missing", { "Velkarion", "QCoro" } } } }),
            QStringLiteral(R"(["Velkarion","QCoro"]. )") + rewriteAgain },
        { "retry cut at the token limit falls back", WritingTask::Rewrite,
            Json::array({ answer(dropped), answer("Velkarion ships", "length") }), dropped, {},
            { QStringLiteral("QCoro") },
            Json::array({ { { "kind", "protected_terms_fallback" }, { "missing", { "QCoro" } },
                { "retry_error", "" }, { "retry_refused", false },
                { "retry_finish_reason", "length" } } }),
            QStringLiteral(R"(["QCoro"]. )") + rewriteAgain },
        { "failed retry falls back", WritingTask::Rewrite,
            Json::array({ answer(dropped), kServerError }), dropped, {},
            { QStringLiteral("QCoro") },
            Json::array({ { { "kind", "protected_terms_fallback" }, { "missing", { "QCoro" } },
                { "retry_error", "HTTP 500" }, { "retry_refused", false },
                { "retry_finish_reason", "" } } }),
            QStringLiteral(R"(["QCoro"]. )") + rewriteAgain },
        { "failed first answer is not retried", WritingTask::Rewrite, Json::array({ kServerError }),
            QString(), QStringLiteral("HTTP 500"), {}, Json::array(), {} },
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer server(script(c.responses));
        // Both tasks use the same text and terms. Only the closing sentence of the retry prompt
        // differs between them.
        const PromptBundle bundle = c.task == WritingTask::Rewrite
            ? rewriteBundle(text, QStringLiteral("en"), terms)
            : buildComposePrompt(text, languageByCode("en"), 1, OutputTarget::Plain, terms,
                std::nullopt, std::nullopt);
        auto probe = std::make_shared<EngineProbe>();
        const LaneRun run = runLane(bundle, text, serverEngine(server, probe));

        EXPECT_EQ(run.result.text, c.text);
        EXPECT_EQ(run.result.error, c.error);
        EXPECT_EQ(run.result.missingTerms, c.missingTerms);
        // Whichever answer wins, the lane took as long as both calls.
        EXPECT_EQ(run.result.totalMs, probe->totalMs);
        EXPECT_EQ(run.result.corrections, c.corrections) << run.result.corrections.dump();
        // Nothing streams while a retry is possible; a usable answer then arrives whole.
        EXPECT_EQ(run.shown, c.error ? QStringList() : QStringList { c.text });

        const QList<ChatPrompt> sent = sentPrompts(server);
        // Stops here on a wrong count, because the lines below read the prompts by index.
        ASSERT_EQ(sent.size(), c.retrySuffix.isEmpty() ? 1 : 2);
        EXPECT_EQ(sent[0].system, bundle.systemPrompt);
        if (!c.retrySuffix.isEmpty()) {
            // The retry repeats the whole system prompt and adds one line, with the terms as a
            // compact JSON list, such as ["Velkarion","QCoro"].
            EXPECT_EQ(sent[1].system,
                bundle.systemPrompt
                    + "\nThe previous result omitted protected spellings. Retain these literal "
                      "terms: "
                    + c.retrySuffix);
            // The user message is sent again unchanged, so the model starts from the source and
            // not from its faulty answer.
            EXPECT_EQ(sent[1].user, sent[0].user);
        }
    }
}

TEST(ProtectedTermRun, WithoutTermsStreamsAndRestoresTheLayout)
{
    const QString text = QStringLiteral("First line.\nSecond line.");
    FakeServer server(script(Json::array({ answer("First line. Second line.") })));
    const LaneRun run
        = runLane(rewriteBundle(text), text, serverEngine(server, std::make_shared<EngineProbe>()));

    // With no terms to protect there is no retry to wait for, so both fragments of the answer
    // reach the caller as they come.
    EXPECT_EQ(run.shown, (QStringList { "First line. ", "Second line." }));
    // The model joined the two lines, and the fragments above have no line break. The final text
    // has it back, so the layout is repaired after streaming.
    EXPECT_EQ(run.result.text, text);
    EXPECT_EQ(run.result.layoutStatus, std::nullopt);
    EXPECT_TRUE(run.result.corrections.empty());
}

// ---- Segmented correction ----

TEST(SegmentedCorrection, OpeningClauseAndKoreanBodyCorrectedApart)
{
    const QString text = QStringLiteral("Please fix this: ") + kKorean;
    const PromptBundle bundle = rewriteBundle(text);
    // The version suffix tells that this text will be split. If it is not, the checks below have
    // no meaning, hence the ASSERT.
    ASSERT_TRUE(recordedPromptVersion(bundle, text).endsWith("+boundary-v8b"));
    // The clause comes back as a JSON string, as small models like to answer.
    FakeServer server(script(
        answers({ R"("Please fix this.")", "the meeting has been postponed to next week." })));
    auto probe = std::make_shared<EngineProbe>();
    const LaneRun run = runLane(bundle, text, serverEngine(server, probe));

    // The clause came back as "Please fix this." in quotes. The quotes and the full stop are
    // removed, the source's ": " is put back, and the body follows in lower case as the model
    // wrote it.
    const QString joined
        = QStringLiteral("Please fix this: the meeting has been postponed to next week.");
    EXPECT_EQ(run.result.text, joined);
    EXPECT_EQ(run.result.error, std::nullopt);
    EXPECT_EQ(run.result.finishReason, QStringLiteral("stop"));
    EXPECT_EQ(run.result.layoutStatus, QStringLiteral("single_line"));
    EXPECT_TRUE(run.result.firstTokenMs.has_value());
    // Not an exact match: the lane's time covers both calls and may include the work between them.
    EXPECT_GE(run.result.totalMs, probe->totalMs);
    // Neither part is shown by itself; the joined text arrives as one piece.
    EXPECT_EQ(run.shown, QStringList { joined });

    const QList<ChatPrompt> sent = sentPrompts(server);
    ASSERT_EQ(sent.size(), 2);
    // The clause goes out under the proofreader prompt, quoted and without its colon. The body
    // uses the bundle's own system prompt.
    EXPECT_EQ(sent[0].system, kProofreader);
    EXPECT_EQ(sent[0].user, QStringLiteral(R"("Please fix this")"));
    EXPECT_EQ(sent[1].system, bundle.systemPrompt);
    EXPECT_EQ(sent[1].user, buildSegmentUserPrompt(bundle, kKorean));

    // A segment keeps the source and the corrected form of both halves, so the joined text can be
    // rebuilt from head, separator and body.
    EXPECT_EQ(run.result.segments,
        Json::array(
            { { { "depth", 0 }, { "source_head", "Please fix this" }, { "head", "Please fix this" },
                { "separator", ": " }, { "source_body", kKorean.toStdString() },
                { "body", "the meeting has been postponed to next week." } } }));
    ASSERT_EQ(run.result.attempts.size(), 2u);
    EXPECT_EQ(run.result.attempts[0]["messages"],
        Json::array({ { { "role", "system" }, { "content", kProofreader.toStdString() } },
            { { "role", "user" }, { "content", R"("Please fix this")" } } }));
    // An attempt holds the raw answer, still with its quotes and full stop, unlike the cleaned
    // "head" in the segment.
    EXPECT_EQ(run.result.attempts[0]["output"], R"("Please fix this.")");
    EXPECT_EQ(run.result.attempts[0]["finish_reason"], "stop");
    // A call without an error gives an empty string here, whereas the lane's own error is then
    // unset.
    EXPECT_EQ(run.result.attempts[0]["error"], "");
    EXPECT_TRUE(run.result.attempts[0]["ms"].is_number_integer());
    EXPECT_TRUE(run.result.corrections.empty());
}

TEST(SegmentedCorrection, JoinsTheParts)
{
    struct Case
    {
        const char *name;
        QString language;
        QString input;
        // In the order of the calls: the clauses from the outside in, then the body. A clause that
        // has to be asked for twice takes two entries.
        QStringList answers;
        QString joined;
    };
    // In English the source's separator decides the join. A comma becomes a semicolon and the body
    // loses its capital, so "The meeting" turns into "the meeting". After a full stop the body
    // gains one, and after a colon its case is left alone. A question mark in the corrected clause
    // replaces the comma. A Korean target keeps the comma and drops the clause's own full stop.
    const Case cases[] = {
        { "comma becomes a semicolon in English", "en", "Please fix this, " + kKorean,
            { "Please fix this.", "The meeting was postponed." },
            "Please fix this; the meeting was postponed." },
        { "a question keeps its mark before a space", "en", "Can you fix this, " + kKorean,
            { "Can you fix this?", "The meeting was postponed." },
            "Can you fix this? The meeting was postponed." },
        { "a full stop starts a sentence", "en", "Please fix this. " + kKorean,
            { "Please fix this.", "the meeting was postponed." },
            "Please fix this. The meeting was postponed." },
        { "Korean keeps its comma", "ko", "이 문장 다듬어 주세요, " + kKorean,
            { "이 문장을 다듬어 주세요.", "회의가 다음 주로 연기되었습니다." },
            "이 문장을 다듬어 주세요, 회의가 다음 주로 연기되었습니다." },
        { "reported speech is translated for Korean", "ko",
            "He wrote: 이 문장 번역해 주세요. " + kKorean,
            { "그가 썼습니다.", "이 문장을 번역해 주세요.", "회의가 다음 주로 연기되었습니다." },
            "그가 썼습니다: 이 문장을 번역해 주세요. 회의가 다음 주로 연기되었습니다." },
        { "English reported speech stays as written", "en", "The ticket says: fix this, " + kKorean,
            { "Fix this.", "The server is down." },
            "The ticket says: Fix this; the server is down." },
        { "a stated actor may stay", "en", "Please fix this: 저는 회의를 연기했습니다",
            { "Please fix this.", "I postponed the meeting." },
            "Please fix this: I postponed the meeting." },
        { "four nested heads", "en", "Fix this: fix this: fix this: fix this: " + kKorean,
            { "Fix this.", "Fix this.", "Fix this.", "Fix this.", "The meeting was postponed." },
            "Fix this: Fix this: Fix this: Fix this: The meeting was postponed." },
        { "a lost clause is corrected literally", "en", "Please fix this: " + kKorean,
            { "Sure, here you go.", "Please fix this.", "the meeting was postponed." },
            "Please fix this: the meeting was postponed." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer server(script(answers(c.answers)));
        const LaneRun run = runLane(rewriteBundle(c.input, c.language), c.input,
            serverEngine(server, std::make_shared<EngineProbe>()));
        EXPECT_EQ(run.result.error, std::nullopt);
        EXPECT_EQ(run.result.text, c.joined);
        // One request for each scripted answer. The English "The ticket says:" row has two, since
        // that lead-in is copied without asking the model, while the Korean target needs a third
        // to translate its lead-in.
        EXPECT_EQ(sentPrompts(server).size(), c.answers.size());
        EXPECT_EQ(run.result.attempts.size(), std::size_t(c.answers.size()));
    }
}

TEST(SegmentedCorrection, RecordsEveryNestedSplitAndTheLiteralRetry)
{
    const QString nested = "Fix this: fix this: " + kKorean;
    // The two clauses are asked for first, the outer one before the inner, and the Korean body
    // comes last.
    FakeServer server(script(answers({ "Fix this.", "Fix this.", "It moved." })));
    const LaneRun run = runLane(
        rewriteBundle(nested), nested, serverEngine(server, std::make_shared<EngineProbe>()));
    // The innermost split finishes first.
    ASSERT_EQ(run.result.segments.size(), 2u);
    EXPECT_EQ(run.result.segments[0]["depth"], 1);
    EXPECT_EQ(run.result.segments[0]["source_head"], "fix this");
    EXPECT_EQ(run.result.segments[0]["body"], "It moved.");
    EXPECT_EQ(run.result.segments[1]["depth"], 0);
    // The body of the outer split is the whole source of the inner one, and its corrected body is
    // the inner result already joined.
    EXPECT_EQ(run.result.segments[1]["source_body"], ("fix this: " + kKorean).toStdString());
    EXPECT_EQ(run.result.segments[1]["body"], "Fix this: It moved.");

    const QString text = "Please fix this: " + kKorean;
    // The first answer does not contain the clause at all, which brings on a second try with a
    // different prompt.
    FakeServer literal(script(answers({ "Sure, here you go.", "Please fix this.", "It moved." })));
    runLane(rewriteBundle(text), text, serverEngine(literal, std::make_shared<EngineProbe>()));
    const QList<ChatPrompt> sent = sentPrompts(literal);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].user, QStringLiteral(R"("Please fix this")"));
    // Only the opening words are compared, so the rest of this prompt can change without breaking
    // the test.
    EXPECT_TRUE(sent[1].system.startsWith("You are a linguist. Give the English wording"));
    // The second try again sends the original clause, not the answer that lost it.
    EXPECT_EQ(sent[1].user, QStringLiteral(R"(Expression: "Please fix this")"));
}

TEST(SegmentedCorrection, ImpliedActorIsRetriedImpersonally)
{
    const QString text = "Please fix this: " + kKorean;
    const PromptBundle bundle = rewriteBundle(text);
    // The second answer says "I", which the source does not. That forces a third call, for the
    // body alone.
    FakeServer server(script(answers({ "Please fix this.", "I postponed the meeting to next week.",
        "The meeting was postponed to next week." })));
    const LaneRun run
        = runLane(bundle, text, serverEngine(server, std::make_shared<EngineProbe>()));

    EXPECT_EQ(run.result.text, "Please fix this: The meeting was postponed to next week.");
    // Both versions of the body are kept, with the Korean input, although only the second one
    // reaches the text.
    EXPECT_EQ(run.result.corrections,
        Json::array({ { { "kind", "implicit_actor" }, { "input", kKorean.toStdString() },
            { "before", "I postponed the meeting to next week." },
            { "after", "The meeting was postponed to next week." } } }));
    const QList<ChatPrompt> sent = sentPrompts(server);
    ASSERT_EQ(sent.size(), 3);
    // The reminder is added to the system prompt only. The user message stays the same, so the
    // rejected sentence is not shown to the model.
    EXPECT_EQ(sent[2].system, bundle.systemPrompt + kActorReminder);
    EXPECT_EQ(sent[2].user, sent[1].user);
}

TEST(SegmentedCorrection, FailuresFailTheWholeLane)
{
    const QString text = "Please fix this: " + kKorean;
    using Hook = std::function<void(int, const CancelToken &, GenerationResult &)>;
    struct Case
    {
        const char *name;
        QString input;
        Json responses;
        Hook hook;
        std::optional<QString> error;
        std::optional<QString> refusal; // the refusal reason when refused
        // Shows where the lane gives up. A fault in the clause means the body is never sent, as in
        // the row cut at the token limit, with 1 call.
        int calls;
    };
    // A refusal by flag sets the reason and leaves the error empty; the other failures do the
    // reverse. A clause or an implied actor gets one more try before the lane fails. With five
    // nested heads the first four are corrected at depths 0 to 3, and the fifth stops the lane
    // without a call of its own, so 4 calls are made.
    const Case cases[] = {
        { "refused body", text, answers({ "Please fix this.", "No." }), refuseCall(2, "policy"), {},
            QStringLiteral("policy"), 2 },
        { "refused without a reason", text, answers({ "Please fix this." }), refuseCall(1, {}), {},
            QStringLiteral("refused"), 1 },
        { "answer cut at the token limit", text, Json::array({ answer("Please fix", "length") }),
            {}, QStringLiteral("incomplete segment (length)"), {}, 1 },
        { "engine error", text, Json::array({ answer("Please fix this."), kServerError }), {},
            QStringLiteral("HTTP 500"), {}, 2 },
        { "clause declined twice", text, answers({ "I can't do that.", "I'm sorry, no." }), {},
            QStringLiteral("refusal in isolated segment"), {}, 2 },
        { "clause lost twice", text, answers({ "Sure, here you go.", "Here you go." }), {},
            QStringLiteral("opening clause lost during isolated correction"), {}, 2 },
        { "actor remains", text,
            answers({ "Please fix this.", "I moved it.", "I moved it again." }), {},
            QStringLiteral("unsupported actor remains after isolated translation retry"), {}, 3 },
        { "Korean in an English segment", text, answers({ "Please fix this.", kKorean }), {},
            QStringLiteral("Korean output in English-target segment"), {}, 2 },
        { "fifth nested head", "Fix this: fix this: fix this: fix this: fix this: " + kKorean,
            answers({ "Fix this." }), {}, QStringLiteral("nested text-operation depth exceeded"),
            {}, 4 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer server(script(c.responses));
        auto probe = std::make_shared<EngineProbe>();
        // Rows without a hook leave this empty, and the server's answers then arrive as scripted.
        probe->onAnswer = c.hook;
        const LaneRun run = runLane(rewriteBundle(c.input), c.input, serverEngine(server, probe));

        // Parts that were already corrected are thrown away too, so the caller never gets half a
        // text.
        EXPECT_EQ(run.result.text, QString());
        EXPECT_TRUE(run.shown.isEmpty());
        EXPECT_EQ(run.result.error, c.error);
        EXPECT_EQ(run.result.refused, c.refusal.has_value());
        EXPECT_EQ(run.result.refusalReason, c.refusal);
        if (c.refusal) {
            EXPECT_EQ(run.result.finishReason, QStringLiteral("refused"));
        }
        EXPECT_EQ(probe->calls, c.calls);
        // The call that failed is recorded along with those before it.
        EXPECT_EQ(run.result.attempts.size(), std::size_t(c.calls));
    }

    // Repeats the "engine error" row to look inside the attempt that failed.
    FakeServer server(script(Json::array({ answer("Please fix this."), kServerError })));
    const LaneRun failed
        = runLane(rewriteBundle(text), text, serverEngine(server, std::make_shared<EngineProbe>()));
    ASSERT_EQ(failed.result.attempts.size(), 2u);
    EXPECT_EQ(failed.result.attempts[1]["error"], "HTTP 500");
    EXPECT_EQ(failed.result.attempts[1]["output"], "");
}

TEST(SegmentRefused, SaysRefusedAndTheReason)
{
    // The second row looks doubled but is intended by the check: an empty reason is replaced by
    // the word "refused", which then follows the fixed prefix.
    EXPECT_EQ(SegmentRefused("policy").text(), "refused: policy");
    EXPECT_EQ(SegmentRefused({}).text(), "refused: refused");
    EXPECT_EQ(SegmentRefused({}).reason(), "refused");
}

// ---- Cancellation ----

TEST(LaneCancellation, StopsBeforeTheNextCall)
{
    const QString boundary = "Please fix this: " + kKorean;
    // Keeps the spelling "QCoro", so when it serves as the retry's answer below no term is
    // missing.
    const QString plain = QStringLiteral("Velkarion ships the QCoro build tomorow");
    const AuthorInput terms { { QStringLiteral("QCoro") }, {}, {} };
    const QString dropped = QStringLiteral("Velkarion ships the Qcoro build tomorrow.");
    struct Case
    {
        const char *name;
        QString input;
        AuthorInput authorInput;
        Json responses;
        int cancelAfter; // 0: cancelled before the run
        int calls;
        QString text;
        std::optional<QString> error;
    };
    // A split lane that is cancelled has only parts, so it ends with the error "cancelled" and no
    // text. With protected terms a whole answer is already there, and it is kept without an error:
    // the first one if the retry was never sent, else the retry's.
    const Case cases[] = {
        { "segmented, before any call", boundary, {}, answers({ "Please fix this." }), 0, 0, {},
            QStringLiteral("cancelled") },
        { "segmented, after the first answer", boundary, {},
            answers({ "Please fix this.", "It moved." }), 1, 1, {}, QStringLiteral("cancelled") },
        { "protected terms, after the first answer", plain, terms, answers({ dropped }), 1, 1,
            dropped, {} },
        { "protected terms, after the retry's answer", plain, terms, answers({ dropped, plain }), 2,
            2, plain, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer server(script(c.responses));
        auto probe = std::make_shared<EngineProbe>();
        CancelToken token;
        // Zero cancels the token before the lane starts. Otherwise the hook cancels as soon as the
        // answer with that number has come in.
        if (c.cancelAfter == 0)
            token.cancel();
        else
            probe->onAnswer = cancelAfterCall(c.cancelAfter);
        const LaneRun run = runLane(rewriteBundle(c.input, QStringLiteral("en"), c.authorInput),
            c.input, serverEngine(server, probe), token);

        EXPECT_EQ(probe->calls, c.calls);
        // The server must have seen as many prompts as the probe counted, so a call after the
        // cancellation would show up on both sides.
        EXPECT_EQ(sentPrompts(server).size(), c.calls);
        EXPECT_EQ(run.result.text, c.text);
        EXPECT_EQ(run.result.error, c.error);
        // A cancelled lane shows nothing more.
        EXPECT_TRUE(run.shown.isEmpty());
    }
}

TEST(SingleCall, AnEngineThatCannotServeGivesItsReason)
{
    const QString text = QStringLiteral("hello there");
    // What the lane engine answers while the local server cannot start.
    const LaneEngine stopped
        = [](ChatPrompt, CancelToken, TextCallback) -> QCoro::Task<GenerationResult> {
        GenerationResult failed;
        failed.error = QStringLiteral("Model 1: Local AI is stopped. Start it again to continue.");
        co_return failed;
    };
    QString shown;
    const engines::TextCallback onText = [&shown](const QString &piece) { shown += piece; };
    // Calls singleCall directly, without the handling of terms and segments around it.
    const GenerationResult result
        = runTask(singleCall(rewriteBundle(text), text, stopped, CancelToken {}, onText));
    // The engine's reason has to come through word for word, as it is meant for the user to read,
    // with nothing shown or returned as text.
    EXPECT_EQ(result.error, QStringLiteral("Model 1: Local AI is stopped. Start it again to continue."));
    EXPECT_TRUE(result.text.isEmpty());
    EXPECT_TRUE(shown.isEmpty());
}
