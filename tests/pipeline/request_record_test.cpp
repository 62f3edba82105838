#include "core/errors.h"
#include "core/json.h"
#include "core/ulid.h"
#include "pipeline/rating_report.h"
#include "pipeline/request_record.h"

#include "recording_sink.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>

namespace velkarion::pipeline {
namespace {

using core::Json;
using core::toStd;
using test::RecordingSink;

// 2026-12-15T08:10:12.345Z
const core::Micros kStart { std::chrono::milliseconds(1797322212345) };

std::string s(const QString &text)
{
    return toStd(text);
}

QList<PromptBundle> rewritePrompts(
    const QString &input, const QString &code, int level, int lanes, const AuthorInput &author = {})
{
    const PromptBundle bundle = buildRewritePrompt(
        input.trimmed(), languageByCode(code), level, OutputTarget::Plain, author);
    return QList<PromptBundle>(lanes, bundle);
}

TEST(Sha256Hex, KnownDigestsOfUtf8Text)
{
    EXPECT_EQ(
        sha256Hex(QString()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex(QStringLiteral("abc")),
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Hex(QStringLiteral("한국어")),
        "ea3252281bc3bcec5672d33ec8c25dee8abd77235f85b8a049948f59ddf60b8d");
}

// Plays the workspace controller's part: the identifiers move as its run, clear and capture do.
class Workspace
{
public:
    void type(const QString &text)
    {
        m_input = text;
        // A blank rewrite input ends the document.
        if (text.trimmed().isEmpty())
            m_ids.clear();
    }
    void capture(const QString &text, const QString &app)
    {
        m_ids.clear();
        m_capture
            = CaptureInfo { text, QStringLiteral("uia"), app, app, QStringLiteral("Chat"), false };
        m_input = text;
    }
    RequestRecord run(const QString &trigger = QStringLiteral("edit"))
    {
        m_ids.advance(sha256Hex(m_input.trimmed()));
        RecordState state;
        state.startedAt = kStart;
        state.machineId = QStringLiteral("desk-velkarion");
        state.capture = m_capture;
        state.rawInput = m_input;
        state.language = languageByCode(QStringLiteral("en"));
        state.identifiers = m_ids;
        state.displayOrder = { QStringLiteral("b"), QStringLiteral("a") };
        const QString id = core::Ulid::create();
        const RequestRecord record
            = buildRequestRecord(state, id, trigger, rewritePrompts(m_input, "en", 1, 2));
        m_ids.recorded(id);
        return record;
    }

private:
    QString m_input;
    CaptureInfo m_capture;
    DocumentIdentifiers m_ids;
};

const Json &provenance(const RequestRecord &record)
{
    return record.at("provenance");
}

TEST(RequestRecordProvenance, FollowsTheDocumentAcrossRuns)
{
    Workspace workspace;
    workspace.type("Teh build is broken");
    const RequestRecord first = workspace.run();
    const RequestRecord again = workspace.run();
    const Json &p1 = provenance(first);
    const Json &p2 = provenance(again);
    EXPECT_TRUE(core::Ulid::isValid(core::fromStd(p1.at("document_id"))));
    EXPECT_TRUE(core::Ulid::isValid(core::fromStd(p1.at("source_revision_id"))));
    EXPECT_EQ(p1.at("source_revision"), 1);
    EXPECT_TRUE(p1.at("parent_request_id").is_null());
    EXPECT_EQ(p2.at("document_id"), p1.at("document_id"));
    EXPECT_EQ(p2.at("source_revision_id"), p1.at("source_revision_id"));
    EXPECT_EQ(p2.at("source_revision"), 1);
    EXPECT_EQ(p2.at("parent_request_id"), first.at("id"));
    EXPECT_NE(again.at("id"), first.at("id"));

    // White space around the text is not an edit.
    workspace.type("  Teh build is broken\n");
    const Json p3 = provenance(workspace.run());
    EXPECT_EQ(p3.at("source_revision_id"), p1.at("source_revision_id"));
    EXPECT_EQ(p3.at("source_revision"), 1);

    workspace.type("The build is broken");
    const RequestRecord edited = workspace.run();
    const Json &p4 = provenance(edited);
    EXPECT_EQ(p4.at("document_id"), p1.at("document_id"));
    EXPECT_NE(p4.at("source_revision_id"), p1.at("source_revision_id"));
    EXPECT_EQ(p4.at("source_revision"), 2);
    EXPECT_EQ(p4.at("input_sha256"), s(sha256Hex(QStringLiteral("The build is broken"))));

    // Going back to an earlier text is another revision, not a return to the old one.
    workspace.type("Teh build is broken");
    const Json p5 = provenance(workspace.run());
    EXPECT_EQ(p5.at("source_revision"), 3);
    EXPECT_NE(p5.at("source_revision_id"), p1.at("source_revision_id"));
}

TEST(RequestRecordProvenance, ClearingOrCapturingStartsANewDocument)
{
    Workspace workspace;
    workspace.type("first text");
    workspace.run();
    workspace.type("first text, edited");
    const Json before = provenance(workspace.run());
    ASSERT_EQ(before.at("source_revision"), 2);

    workspace.type("   ");
    workspace.type("first text, edited");
    const Json cleared = provenance(workspace.run());
    EXPECT_NE(cleared.at("document_id"), before.at("document_id"));
    EXPECT_NE(cleared.at("source_revision_id"), before.at("source_revision_id"));
    EXPECT_EQ(cleared.at("source_revision"), 1);
    EXPECT_TRUE(cleared.at("parent_request_id").is_null());

    // The same text captured again still begins a document of its own.
    workspace.capture("first text, edited", "slack.exe");
    const RequestRecord captured = workspace.run("hotkey");
    const Json &p = provenance(captured);
    EXPECT_NE(p.at("document_id"), cleared.at("document_id"));
    EXPECT_EQ(p.at("source_revision"), 1);
    EXPECT_TRUE(p.at("parent_request_id").is_null());
    EXPECT_EQ(captured.at("input_source"), "uia");
    EXPECT_EQ(captured.at("source_app"), "slack.exe");

    // Typing into a captured text keeps the capture's origin but is an edit.
    workspace.type("first text, edited again");
    const RequestRecord typed = workspace.run();
    EXPECT_EQ(typed.at("input_source"), "edit");
    EXPECT_EQ(typed.at("source_app"), "slack.exe");
    EXPECT_EQ(provenance(typed).at("document_id"), p.at("document_id"));
}

RecordState rewriteState(const QString &input)
{
    RecordState state;
    state.startedAt = kStart;
    state.machineId = QStringLiteral("desk-velkarion");
    state.rawInput = input;
    state.language = languageByCode(QStringLiteral("en"));
    state.identifiers.advance(sha256Hex(input.trimmed()));
    state.displayOrder = { QStringLiteral("a") };
    return state;
}

TEST(RequestRecordAuthorInput, EmptyAuthorInputIsHashedButNotRecorded)
{
    const QString input = QStringLiteral("Teh build is broken");
    const RequestRecord record = buildRequestRecord(
        rewriteState(input), core::Ulid::create(), "edit", rewritePrompts(input, "en", 1, 1));
    EXPECT_FALSE(record.contains("author_input"));
    // The digest of {"protected_terms":[],"author_notes":[],"editing_request":""}.
    EXPECT_EQ(provenance(record).at("author_input_sha256"),
        "3df322cee78876ee810390460b5f1895d4105265bc388cb431e44a568fcc8e68");

    RecordState steered = rewriteState(input);
    steered.effectiveAuthorInput.editingRequest = QStringLiteral("  짧게 써 주세요 ");
    steered.committedAuthorInput = steered.effectiveAuthorInput;
    const RequestRecord withRequest = buildRequestRecord(steered, core::Ulid::create(), "guidance",
        rewritePrompts(input, "en", 1, 1, steered.effectiveAuthorInput));
    EXPECT_EQ(withRequest.at("author_input"), authorInputJson(steered.effectiveAuthorInput));
    // Non-ASCII is hashed as written, not escaped.
    EXPECT_EQ(provenance(withRequest).at("author_input_sha256"),
        "a9d2ca0bb18db096bf6ee7b79f1224ff5c9b09d1fa960f1f5a8b2318460686e6");
}

TEST(RequestRecordLanes, IdsFollowConfigurationOrder)
{
    EXPECT_EQ(laneId(0), "a");
    EXPECT_EQ(laneId(1), "b");
    EXPECT_EQ(laneId(25), "z");
}

TEST(RequestRecordPrompt, BoundaryModeRecordsTheSuffixedVersion)
{
    const QString input = QStringLiteral("Please fix this: 회의를 내일로 옮겨 주세요.");
    const RequestRecord record = buildRequestRecord(
        rewriteState(input), core::Ulid::create(), "edit", rewritePrompts(input, "en", 1, 2));
    EXPECT_EQ(record.at("prompt_version"), "eval500-v7.2-strip-rule5+boundary-v8b");
    EXPECT_EQ(record.at("base_prompt_version"), "eval500-v7.2-strip-rule5");
    EXPECT_EQ(record.at("prompt_verified"), false);
    EXPECT_EQ(record.at("base_prompt_verified"), true);
    EXPECT_EQ(provenance(record).at("input_sha256"),
        "baa109ca820bc4b91e389f00e45b61e9f20c13f20890115abf271ac244a11149");
}

TEST(RequestRecordPrompt, NeedsALanePrompt)
{
    EXPECT_THROW(
        buildRequestRecord(rewriteState("x"), core::Ulid::create(), "edit", {}), core::StateError);
}

// Every key of a hotkey rewrite, in order, as the record's documentation lists them.
TEST(RequestRecordGolden, RewriteFromACapture)
{
    const QString raw = QStringLiteral("  Ask Mina to merge the QA branch today \n");
    const QString input = raw.trimmed();
    const AuthorInput committed { { QStringLiteral("QA"), QStringLiteral("Jonas") }, {},
        QStringLiteral("be brief") };
    const AuthorInput effective = effectiveAuthorInput(committed, raw);
    ASSERT_EQ(effective.protectedTerms, QStringList({ "QA" }));
    const QList<PromptBundle> prompts = QList<PromptBundle>(
        3, buildRewritePrompt(input, languageByCode("ko"), 3, OutputTarget::Slack, effective));
    const QString hashAtGuidance = sha256Hex(input);

    RecordState state;
    state.startedAt = kStart;
    state.machineId = QStringLiteral("desk-velkarion");
    state.capture = CaptureInfo { raw, QStringLiteral("clipboard"), QStringLiteral("slack.exe"),
        QStringLiteral("Slack"), QStringLiteral("#release - Slack"), true };
    state.rawInput = raw;
    state.language = languageByCode(QStringLiteral("ko"));
    state.toneLevel = 3;
    state.target = OutputTarget::Slack;
    state.renderFormat = QStringLiteral("md");
    state.effectiveAuthorInput = effective;
    state.committedAuthorInput = committed;
    state.inputHashAtGuidance = hashAtGuidance;
    state.identifiers = DocumentIdentifiers { QStringLiteral("01KPD0C0A00000000000000001"),
        QStringLiteral("01KPD0C0A00000000000000002"), 2, sha256Hex(input),
        QStringLiteral("01KPD0C0A00000000000000003") };
    state.displayOrder = { QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b") };

    Json expectedProvenance = Json::object();
    expectedProvenance["schema"] = 2;
    expectedProvenance["document_id"] = "01KPD0C0A00000000000000001";
    expectedProvenance["source_revision_id"] = "01KPD0C0A00000000000000002";
    expectedProvenance["source_revision"] = 2;
    expectedProvenance["parent_request_id"] = "01KPD0C0A00000000000000003";
    expectedProvenance["input_sha256"] = s(sha256Hex(input));
    expectedProvenance["author_input_sha256"] = s(sha256Hex(QStringLiteral(
        R"({"protected_terms":["QA"],"author_notes":[],"editing_request":"be brief"})")));
    expectedProvenance["base_system_sha256"] = s(sha256Hex(prompts[0].systemPrompt));
    expectedProvenance["base_user_sha256"] = s(sha256Hex(prompts[0].userPrompt));
    expectedProvenance["guidance_snapshot"] = guidanceSnapshot(committed, raw, hashAtGuidance);

    Json expected = Json::object();
    expected["schema"] = 2;
    expected["kind"] = "request";
    expected["id"] = "01KPD0C0A00000000000000004";
    expected["ts"] = "2026-12-15T08:10:12.345Z";
    expected["machine_id"] = "desk-velkarion";
    expected["app_version"] = "1.0.10.0";
    expected["source_app"] = "slack.exe";
    expected["source_app_name"] = "Slack";
    expected["window_title"] = "#release - Slack";
    expected["output_lang"] = "ko";
    expected["writing_task"] = "rewrite";
    expected["target"] = "slack";
    expected["target_auto"] = false;
    expected["tone_level"] = 3;
    expected["tone_scale"] = 4;
    expected["tone_key"] = "korean_polite";
    expected["direction"] = "ko";
    expected["format"] = "md";
    expected["request"] = s(prompts[0].requestText);
    expected["prompt_version"] = s(prompts[0].promptVersion);
    expected["base_prompt_version"] = s(prompts[0].promptVersion);
    expected["prompt_verified"] = prompts[0].baseVerified;
    expected["base_prompt_verified"] = prompts[0].baseVerified;
    expected["input"] = s(input);
    expected["provenance"] = expectedProvenance;
    expected["author_input"] = Json::parse(
        R"({"protected_terms":["QA"],"author_notes":[],"editing_request":"be brief"})");
    expected["input_source"] = "clipboard";
    expected["capture_truncated"] = true;
    expected["left_lane"] = "c";
    expected["layout"] = { "c", "a", "b" };
    expected["trigger"] = "hotkey";

    const RequestRecord record
        = buildRequestRecord(state, "01KPD0C0A00000000000000004", "hotkey", prompts);
    EXPECT_EQ(record.dump(2), expected.dump(2));
    EXPECT_FALSE(prompts[0].requestText.isEmpty());
}

// A compose revision whose lanes got different prompts (one local lane gets the quality variant).
TEST(RequestRecordGolden, ComposeRevisionWithPromptsPerLane)
{
    const QString raw = QStringLiteral("Thank the team for the launch");
    const RevisionSource revision { QStringLiteral("Thanks, team!"),
        QStringLiteral("Thank the team for the launch"), true };
    const AuthorInput committed { {}, {}, QStringLiteral("make it warmer") };
    const core::Lane local { QLatin1String(kQualityComposeModelTag),
        core::EngineSpec::llamaServer("/models/a.gguf", 58940), std::nullopt };
    const core::Lane system { QStringLiteral("apple-fm"), core::EngineSpec::system(),
        std::nullopt };
    QList<PromptBundle> prompts;
    for (const core::Lane &lane : { local, system })
        prompts.append(buildComposePrompt(raw, languageByCode("en"), 2, OutputTarget::Dm, committed,
            revision, composeModelTag(lane)));
    ASSERT_NE(prompts[0].systemPrompt, prompts[1].systemPrompt);

    RecordState state;
    state.startedAt = kStart;
    state.machineId = QStringLiteral("desk-velkarion");
    state.rawInput = raw;
    state.task = WritingTask::Compose;
    state.language = languageByCode(QStringLiteral("en"));
    state.toneLevel = 2;
    state.target = OutputTarget::Dm;
    state.renderFormat = QStringLiteral("text");
    state.effectiveAuthorInput = committed;
    state.committedAuthorInput = committed;
    state.composition = CompositionState { QStringLiteral("Thank the team for the launch"), true,
        revision, QStringLiteral("01KPD0C0A00000000000000009"), QStringLiteral("b") };
    state.identifiers = DocumentIdentifiers { QStringLiteral("01KPD0C0A00000000000000001"),
        QStringLiteral("01KPD0C0A00000000000000002"), 1, sha256Hex(raw), std::nullopt };
    state.displayOrder = { QStringLiteral("a"), QStringLiteral("b") };

    Json revisionOf = Json::object();
    revisionOf["text"] = "Thanks, team!";
    revisionOf["original_intent"] = "Thank the team for the launch";
    revisionOf["source_request_id"] = "01KPD0C0A00000000000000009";
    revisionOf["source_lane"] = "b";
    revisionOf["input_is_request"] = true;
    Json composition = Json::object();
    composition["intent"] = "Thank the team for the launch";
    composition["input_is_request"] = true;
    composition["revision_of"] = revisionOf;

    Json expectedProvenance = Json::object();
    expectedProvenance["schema"] = 2;
    expectedProvenance["document_id"] = "01KPD0C0A00000000000000001";
    expectedProvenance["source_revision_id"] = "01KPD0C0A00000000000000002";
    expectedProvenance["source_revision"] = 1;
    expectedProvenance["parent_request_id"] = nullptr;
    expectedProvenance["input_sha256"] = s(sha256Hex(raw));
    expectedProvenance["author_input_sha256"] = s(sha256Hex(QStringLiteral(
        R"({"protected_terms":[],"author_notes":[],"editing_request":"make it warmer"})")));
    expectedProvenance["guidance_snapshot"] = guidanceSnapshot(committed, raw, std::nullopt);

    Json expected = Json::object();
    expected["schema"] = 2;
    expected["kind"] = "request";
    expected["id"] = "01KPD0C0A0000000000000000A";
    expected["ts"] = "2026-12-15T08:10:12.345Z";
    expected["machine_id"] = "desk-velkarion";
    expected["app_version"] = "1.0.10.0";
    expected["source_app"] = "";
    expected["source_app_name"] = "";
    expected["window_title"] = "";
    expected["output_lang"] = "en";
    expected["writing_task"] = "compose";
    expected["composition"] = composition;
    expected["target"] = "dm";
    expected["target_auto"] = false;
    expected["tone_level"] = 2;
    expected["tone_scale"] = 3;
    expected["tone_key"] = "polite_professional";
    expected["direction"] = "en";
    expected["format"] = "text";
    expected["request"] = s(prompts[0].requestText);
    expected["prompt_version"] = "compose-per-lane";
    expected["base_prompt_version"] = "compose-per-lane";
    expected["prompt_scope"] = "per_lane";
    expected["prompt_verified"] = false;
    expected["base_prompt_verified"] = false;
    expected["input"] = s(raw);
    expected["provenance"] = expectedProvenance;
    expected["author_input"] = Json::parse(
        R"({"protected_terms":[],"author_notes":[],"editing_request":"make it warmer"})");
    expected["input_source"] = "edit";
    expected["capture_truncated"] = false;
    expected["left_lane"] = "a";
    expected["layout"] = { "a", "b" };
    expected["trigger"] = "guidance";

    const RequestRecord record
        = buildRequestRecord(state, "01KPD0C0A0000000000000000A", "guidance", prompts);
    EXPECT_EQ(record.dump(2), expected.dump(2));
}

// --- Ratings -------------------------------------------------------------------------------

const QString kPinned = QStringLiteral("eval500-v7.2-strip-rule5");

RatedLane rated(const QString &tag, const PromptBundle &bundle, const QString &rating,
    std::optional<QString> pinned = std::nullopt)
{
    return RatedLane { core::Lane { tag, core::EngineSpec::llamaServer("/m.gguf", 58940), pinned },
        bundle, rating };
}

Json item(const char *rating, const char *tag, const QString &version)
{
    Json entry = Json::object();
    entry["rating"] = rating;
    entry["model_tag"] = tag;
    entry["prompt_version"] = s(version);
    return entry;
}

TEST(RatingReport, RatedLanesInDisplayOrderWithTheirPromptVersions)
{
    const QString boundaryInput = QStringLiteral("Please fix this: the build are broken");
    const PromptBundle rewrite = rewritePrompts(boundaryInput, "en", 1, 1).constFirst();
    const PromptBundle compose = buildComposePrompt(boundaryInput, languageByCode("en"), 1,
        OutputTarget::Plain, {}, std::nullopt, std::nullopt);
    ASSERT_EQ(recordedPromptVersion(rewrite, boundaryInput), kPinned + "+boundary-v8b");

    EndedRequest request;
    request.recordedInput = boundaryInput;
    request.sourceApp = QStringLiteral("slack.exe");
    request.lanes = { rated("lane-c", rewrite, "down"), rated("lane-a", rewrite, "none", kPinned),
        rated("lane-b", rewrite, "up", QStringLiteral("pinned-v1")),
        rated("lane-d", compose, "up", QStringLiteral("pinned-v1")) };

    Json expected = Json::object();
    expected["ratings"] = Json::array({ item("down", "lane-c", kPinned + "+boundary-v8b"),
        item("up", "lane-b", "pinned-v1"), item("up", "lane-d", compose.promptVersion) });
    EXPECT_EQ(ratingPayload(request, {}), expected);

    RecordingSink sink;
    EXPECT_TRUE(reportRatings(sink, "01KPD0C0A00000000000000004", request, {}));
    ASSERT_EQ(sink.events.size(), 1);
    EXPECT_EQ(sink.events[0].id, "01KPD0C0A00000000000000004");
    EXPECT_EQ(sink.events[0].payload, expected);
    EXPECT_EQ(sink.events[0].sourceApp, "slack.exe");

    NullEventSink nothing;
    EXPECT_TRUE(reportRatings(nothing, "01KPD0C0A00000000000000004", request, {}));
}

TEST(RatingReport, WhenNothingIsSent)
{
    const PromptBundle bundle = rewritePrompts("text", "en", 1, 1).constFirst();
    struct Case
    {
        const char *name;
        QString sourceApp;
        QStringList excluded;
        bool doNotLog;
        QStringList ratings;
        bool sent;
    };
    const QList<Case> cases {
        { "rated", "slack.exe", { "keepass.exe" }, false, { "up", "none" }, true },
        { "do not log", "slack.exe", {}, true, { "up", "down" }, false },
        { "excluded app", "keepass.exe", { "slack.exe", "keepass.exe" }, false, { "up" }, false },
        // The desktop's rule, as for captures: no letter case, no ".exe".
        { "excluded in another spelling", "KeePass.exe", { "keepass" }, false, { "down" }, false },
        { "another program", "KeePass2.exe", { "keepass.exe" }, false, { "down" }, true },
        { "typed input", "", { "keepass.exe" }, false, { "down" }, true },
        { "no lane rated", "slack.exe", {}, false, { "none", "none" }, false },
        { "unknown rating", "slack.exe", {}, false, { "meh" }, false },
    };
    for (const Case &c : cases) {
        EndedRequest request;
        request.recordedInput = QStringLiteral("text");
        request.sourceApp = c.sourceApp;
        request.doNotLog = c.doNotLog;
        for (const QString &rating : c.ratings)
            request.lanes.append(rated("tag", bundle, rating));
        RecordingSink sink;
        EXPECT_EQ(reportRatings(sink, "id", request, c.excluded), c.sent) << c.name;
        EXPECT_EQ(sink.events.size(), c.sent ? 1 : 0) << c.name;
    }
}

} // namespace
} // namespace velkarion::pipeline
