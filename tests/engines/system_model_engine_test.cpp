#include "engines/chat_completion_client.h"
#include "engines/engine_for.h"
#include "engines/engine_timings.h"
#include "engines/lane_status.h"
#include "engines/server_supervisor.h"
#include "engines/system_model_engine.h"

#include "fake_system_model.h"
#include "test_support.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velkarion;
using namespace velkarion::engines;
using namespace velkarion::test;
using namespace std::chrono_literals;
using Native = FakeSystemModel;

namespace {

const QString kOther = QStringLiteral("00112233445566ff");

struct Outcome
{
    GenerationResult result;
    QStringList fragments;
};

Outcome ask(const ChatPrompt &prompt = { QStringLiteral("sys"), QStringLiteral("user") },
    const CancelToken &token = {}, qint64 maxTokens = 512)
{
    Outcome outcome;
    SystemModelEngine engine(maxTokens);
    outcome.result = runTask(engine.complete(
        prompt, token, [&](const QString &fragment) { outcome.fragments.append(fragment); }));
    return outcome;
}

QVariantMap done(QVariantMap keys = {})
{
    return Native::event(QStringLiteral("done"), std::move(keys));
}

} // namespace

TEST(SystemModelEngine, AnswersFromTheEventStream)
{
    struct Case
    {
        const char *name;
        QList<QVariantMap> events;
        QString text;
        QStringList fragments;
        QString finishReason;
        bool truncated = false;
        std::optional<QString> refusalReason;
        std::optional<QString> error;
    };
    const auto refused = [](QVariantMap keys = {}) {
        return Native::event(QStringLiteral("refused"), std::move(keys));
    };
    const auto failed = [](QVariantMap keys = {}) {
        return Native::event(QStringLiteral("error"), std::move(keys));
    };
    const QList<Case> cases {
        { "growing snapshots deliver what is new",
            { Native::text(QStringLiteral("Hel")), Native::text(QStringLiteral("Hello")),
                Native::text(QStringLiteral("Hello, world")), done() },
            QStringLiteral("Hello, world"),
            { QStringLiteral("Hel"), QStringLiteral("lo"), QStringLiteral(", world") },
            QStringLiteral("stop") },
        { "separate pieces are joined",
            { Native::text(QStringLiteral("Good ")), Native::text(QStringLiteral("morning")),
                Native::text(QStringLiteral(", team")), done() },
            QStringLiteral("Good morning, team"),
            { QStringLiteral("Good "), QStringLiteral("morning"), QStringLiteral(", team") },
            QStringLiteral("stop") },
        { "a repeated snapshot delivers nothing",
            { Native::text(QStringLiteral("Hi")), Native::text(QStringLiteral("Hi")),
                Native::text(QStringLiteral("Hi there")),
                done({ { QStringLiteral("finish_reason"), QStringLiteral("stop") } }) },
            QStringLiteral("Hi there"), { QStringLiteral("Hi"), QStringLiteral(" there") },
            QStringLiteral("stop") },
        { "length finish truncates even with text",
            { Native::text(QStringLiteral("Partial answer")),
                done({ { QStringLiteral("finish_reason"), QStringLiteral("length") } }) },
            QStringLiteral("Partial answer"), { QStringLiteral("Partial answer") },
            QStringLiteral("length"), true },
        { "the truncated flag",
            { Native::text(QStringLiteral("Cut")),
                done({ { QStringLiteral("truncated"), true } }) },
            QStringLiteral("Cut"), { QStringLiteral("Cut") }, QStringLiteral("stop"), true },
        { "a truncated flag that is not a boolean",
            { Native::text(QStringLiteral("Whole")),
                done({ { QStringLiteral("truncated"), QStringLiteral("true") } }) },
            QStringLiteral("Whole"), { QStringLiteral("Whole") }, QStringLiteral("stop"), false },
        { "refused without a reason clears the text",
            { Native::text(QStringLiteral("I'd rather")), refused() }, QString(),
            { QStringLiteral("I'd rather") }, QStringLiteral("refused"), false,
            QStringLiteral("refused") },
        { "refused with a reason",
            { refused({ { QStringLiteral("reason"), QStringLiteral("guardrail") } }) }, QString(),
            {}, QStringLiteral("refused"), false, QStringLiteral("guardrail") },
        { "other requests, other kinds and events after done change nothing",
            { Native::text(QStringLiteral("Not mine"), kOther),
                Native::text(QStringLiteral("Mine")),
                Native::event(QStringLiteral("progress"),
                    { { QStringLiteral("text"), QStringLiteral("??") } }),
                Native::event(QStringLiteral("done"), {}, kOther),
                Native::text(QStringLiteral(" too"), kOther), done(),
                Native::text(QStringLiteral("Mine, later")),
                Native::event(QStringLiteral("error"), {}) },
            QStringLiteral("Mine"), { QStringLiteral("Mine") }, QStringLiteral("stop") },
        { "done without text is an empty response", { done() }, QString(), {},
            QStringLiteral("stop"), false, std::nullopt, QStringLiteral("empty response") },
        { "done with only white space is an empty response",
            { Native::text(QStringLiteral(" \n ")), done() }, QStringLiteral(" \n "),
            { QStringLiteral(" \n ") }, QStringLiteral("stop"), false, std::nullopt,
            QStringLiteral("empty response") },
        { "an error event with its message",
            { Native::text(QStringLiteral("Half")),
                failed(
                    { { QStringLiteral("error"), QStringLiteral("context window exceeded") } }) },
            QStringLiteral("Half"), { QStringLiteral("Half") }, QString(), false, std::nullopt,
            QStringLiteral("context window exceeded") },
        { "an error event without a message", { failed() }, QString(), {}, QString(), false,
            std::nullopt, QStringLiteral("system model error") },
    };
    for (const Case &c : cases) {
        Native native;
        native.answer = c.events;
        const Outcome outcome = ask();
        const GenerationResult &result = outcome.result;
        EXPECT_EQ(result.text, c.text) << c.name;
        EXPECT_EQ(outcome.fragments, c.fragments) << c.name;
        EXPECT_EQ(result.finishReason.value_or(QString()), c.finishReason) << c.name;
        EXPECT_EQ(result.truncated, c.truncated) << c.name;
        EXPECT_EQ(result.refused, c.refusalReason.has_value()) << c.name;
        EXPECT_EQ(result.refusalReason, c.refusalReason) << c.name;
        EXPECT_EQ(result.error, c.error) << c.name;
        EXPECT_EQ(result.firstTokenMs.has_value(), !c.fragments.isEmpty()) << c.name;
        EXPECT_TRUE(native.argumentsOf(QStringLiteral("cancel")).isEmpty()) << c.name;
    }
}

TEST(SystemModelEngine, RespondCarriesThePromptUnderAFreshRequestId)
{
    Native native;
    native.answer = { Native::text(QStringLiteral("ok")), done() };
    core::AppConfig config;
    config.maxTokens = 321;
    const auto engine = clientFor(
        core::Lane { QStringLiteral("sys"), core::EngineSpec::system(), {} }, config, {});
    for (int i = 0; i < 2; ++i) {
        const GenerationResult result = runTask(engine->complete(
            { QStringLiteral("Be brief."), QStringLiteral("안녕하세요") }, {}, {}));
        EXPECT_EQ(result.text, QStringLiteral("ok"));
        EXPECT_FALSE(result.error);
    }
    const QList<QVariant> sent = native.argumentsOf(QStringLiteral("respond"));
    ASSERT_EQ(sent.size(), 2);
    const QVariantMap first = sent[0].toMap();
    EXPECT_EQ(first.keys(),
        (QStringList { QStringLiteral("greedy"), QStringLiteral("instructions"),
            QStringLiteral("max_tokens"), QStringLiteral("prompt"),
            QStringLiteral("request_id") }));
    EXPECT_EQ(first.value(QStringLiteral("instructions")), QVariant(QStringLiteral("Be brief.")));
    EXPECT_EQ(first.value(QStringLiteral("prompt")), QVariant(QStringLiteral("안녕하세요")));
    EXPECT_EQ(first.value(QStringLiteral("greedy")), QVariant(true));
    EXPECT_EQ(first.value(QStringLiteral("max_tokens")).toLongLong(), 321);
    const QStringList ids = native.requestIds();
    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{16}$"));
    for (const QString &id : ids)
        EXPECT_TRUE(hex.match(id).hasMatch()) << id.toStdString();
    EXPECT_NE(ids[0], ids[1]);
}

TEST(SystemModelEngine, ChannelFailures)
{
    struct Case
    {
        const char *name;
        std::function<void(Native &)> script;
        QString error;
    };
    const QList<Case> cases {
        { "respond answered with an error",
            [](Native &n) {
                n.respondReply = core::ChannelReply::error(
                    QStringLiteral("busy"), QStringLiteral("another answer is running"));
            },
            QStringLiteral("another answer is running") },
        { "respond without a native handler",
            [](Native &n) { n.respondReply = core::ChannelReply::notImplemented(); },
            QStringLiteral("no system model bridge on this platform") },
        { "an error on the event stream",
            [](Native &n) {
                n.onRespond = [&n](const QString &id) {
                    n.send(Native::text(QStringLiteral("Hal"), id));
                    n.sendStreamError(
                        QStringLiteral("stream"), QStringLiteral("event stream closed"));
                };
            },
            QStringLiteral("event stream closed") },
    };
    for (const Case &c : cases) {
        Native native;
        c.script(native);
        const Outcome outcome = ask();
        EXPECT_EQ(outcome.result.error, c.error) << c.name;
    }

    // No channel at all is the same as a channel without a handler.
    ASSERT_EQ(installedSystemModelChannel(), nullptr);
    EXPECT_EQ(ask().result.error, QStringLiteral("no system model bridge on this platform"));
}

TEST(SystemModelEngine, TwoCompletionsAtOnceDoNotCross)
{
    Native native;
    // Waits for both requests, then answers them interleaved: one in snapshots, one in pieces.
    native.onRespond = [&native](const QString &) {
        const QStringList ids = native.requestIds();
        if (ids.size() < 2)
            return;
        native.send(Native::text(QStringLiteral("Sure"), ids[0]));
        native.send(Native::text(QStringLiteral("Na"), ids[1]));
        native.send(Native::text(QStringLiteral("Sure, done"), ids[0]));
        native.send(Native::text(QStringLiteral("tur"), ids[1]));
        native.send(Native::event(QStringLiteral("done"), {}, ids[1]));
        native.send(Native::text(QStringLiteral("Sure, done."), ids[0]));
        native.send(Native::event(QStringLiteral("done"), {}, ids[0]));
    };
    SystemModelEngine first(64);
    SystemModelEngine second(64);
    QStringList firstFragments;
    QStringList secondFragments;
    std::optional<GenerationResult> a;
    std::optional<GenerationResult> b;
    auto both = [&]() -> QCoro::Task<void> {
        auto one = first.complete({}, {}, [&](const QString &f) { firstFragments.append(f); });
        auto two = second.complete({}, {}, [&](const QString &f) { secondFragments.append(f); });
        a = co_await one;
        b = co_await two;
    };
    runTask(both());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->text, QStringLiteral("Sure, done."));
    EXPECT_EQ(firstFragments,
        (QStringList { QStringLiteral("Sure"), QStringLiteral(", done"), QStringLiteral(".") }));
    EXPECT_EQ(b->text, QStringLiteral("Natur"));
    EXPECT_EQ(secondFragments, (QStringList { QStringLiteral("Na"), QStringLiteral("tur") }));
    EXPECT_FALSE(a->error);
    EXPECT_FALSE(b->error);
}

TEST(SystemModelEngine, CancelMidAnswerTellsTheNativeSide)
{
    Native native;
    native.answer = { Native::text(QStringLiteral("First words")) };
    CancelToken token;
    SystemModelEngine engine(64);
    QStringList fragments;
    const GenerationResult result = runTask(
        engine.complete({}, token, [&](const QString &fragment) {
            fragments.append(fragment);
            token.cancel();
            // What the native side still sends for this request is ignored.
            native.send(
                Native::text(QStringLiteral("First words and more"), native.requestIds().value(0)));
            native.send(Native::event(QStringLiteral("done"), {}, native.requestIds().value(0)));
        }));
    EXPECT_EQ(result.error, QStringLiteral("cancelled"));
    EXPECT_EQ(fragments, QStringList { QStringLiteral("First words") });
    const QList<QVariant> cancels = native.argumentsOf(QStringLiteral("cancel"));
    ASSERT_EQ(cancels.size(), 1);
    EXPECT_EQ(cancels[0],
        QVariant(QVariantMap { { QStringLiteral("request_id"), native.requestIds().value(0) } }));

    // A token cancelled before the start sends no request at all.
    Native idle;
    CancelToken cancelled;
    cancelled.cancel();
    EXPECT_EQ(ask({}, cancelled).result.error, QStringLiteral("cancelled"));
    EXPECT_TRUE(idle.argumentsOf(QStringLiteral("respond")).isEmpty());
}

TEST(SystemModelEngine, AnAnswerThatNeverEndsTimesOut)
{
    const EngineTimings saved = engineTimings();
    engineTimings().systemModel = 150ms;
    // A native side that starts an answer and goes quiet, and one that never replies to respond.
    for (const bool replies : { true, false }) {
        Native native;
        native.answer = { Native::text(QStringLiteral("Thinking")) };
        native.replyToRespond = replies;
        const Outcome outcome = ask();
        EXPECT_EQ(outcome.result.error, QStringLiteral("system model timed out")) << replies;
        EXPECT_EQ(outcome.fragments.size(), replies ? 1 : 0);
        const QList<QVariant> cancels = native.argumentsOf(QStringLiteral("cancel"));
        ASSERT_EQ(cancels.size(), 1) << replies;
        EXPECT_EQ(cancels[0].toMap().value(QStringLiteral("request_id")).toString(),
            native.requestIds().value(0));
    }
    engineTimings() = saved;
}

TEST(SystemModelEngine, Availability)
{
    struct Case
    {
        const char *name;
        core::ChannelReply reply;
        bool available;
        QString text;
    };
    const auto map = [](std::initializer_list<std::pair<QString, QVariant>> entries) {
        return core::ChannelReply::success(QVariantMap(entries));
    };
    const QList<Case> cases {
        { "available", map({ { QStringLiteral("state"), QStringLiteral("available") } }), true,
            QStringLiteral("available") },
        { "a null reply", core::ChannelReply::success(), false, QStringLiteral("not_supported") },
        { "busy without a reason", map({ { QStringLiteral("state"), QStringLiteral("busy") } }),
            false, QStringLiteral("not_supported") },
        { "a reason and a detail",
            map({ { QStringLiteral("state"), QStringLiteral("unavailable") },
                { QStringLiteral("reason"), QStringLiteral("model_not_ready") },
                { QStringLiteral("detail"), QStringLiteral("still downloading") } }),
            false, QStringLiteral("model_not_ready (still downloading)") },
        { "no handler", core::ChannelReply::notImplemented(), false,
            QStringLiteral("not_supported (no system model bridge on this platform)") },
        { "a channel error",
            core::ChannelReply::error(QStringLiteral("denied"), QStringLiteral("not allowed for this app")),
            false, QStringLiteral("denied (not allowed for this app)") },
    };
    for (const Case &c : cases) {
        Native native;
        native.availability = c.reply;
        const EngineAvailability availability = runTask(SystemModelEngine(1).checkAvailability());
        EXPECT_EQ(availability.isAvailable(), c.available) << c.name;
        EXPECT_EQ(availability.displayText(), c.text) << c.name;
        EXPECT_EQ(
            native.argumentsOf(QStringLiteral("availability")), QList<QVariant> { QVariant() })
            << c.name;
    }
    const EngineAvailability none = runTask(SystemModelEngine(1).checkAvailability());
    EXPECT_EQ(none.reason(), QStringLiteral("not_supported"));
    EXPECT_EQ(none.detail(), QStringLiteral("no system model bridge on this platform"));
}

// The supervisor's status of a system lane follows availability, and requests go through.
TEST(SystemModelLane, StatusFollowsAvailability)
{
    QTemporaryDir temp;
    core::AppConfig config;
    config.blind = false;
    const core::Lane lane { QStringLiteral("apple"), core::EngineSpec::system(), {} };
    config.lanes = { lane };
    ServerSupervisor supervisor(config, temp.filePath(QStringLiteral("logs")));

    runTask(supervisor.startAll());
    const std::optional<QString> status = supervisor.statusOf(lane.modelTag);
    EXPECT_EQ(status,
        QStringLiteral("unavailable: not_supported (no system model bridge on this platform)"));
    EXPECT_EQ(laneStatusText(LaneStatus::fromText(status)),
        QStringLiteral("unavailable: not_supported (no system model bridge on this platform)"));
    const GenerationResult refused = runTask(engineFor(supervisor, config, lane)({}, {}, {}));
    EXPECT_EQ(
        refused.error, QStringLiteral("apple: The system model is not available on this device."));

    {
        Native native;
        native.availability
            = core::ChannelReply::success(QVariantMap { { QStringLiteral("state"), QStringLiteral("busy") } });
        runTask(supervisor.stopAll());
        runTask(supervisor.startAll());
        EXPECT_EQ(supervisor.statusOf(lane.modelTag), QStringLiteral("unavailable: not_supported"));

        native.availability = core::ChannelReply::success(
            QVariantMap { { QStringLiteral("state"), QStringLiteral("available") } });
        native.answer = { Native::text(QStringLiteral("Ready when you are.")), done() };
        runTask(supervisor.stopAll());
        runTask(supervisor.startAll());
        EXPECT_EQ(supervisor.statusOf(lane.modelTag), QStringLiteral("ready"));
        const GenerationResult answered = runTask(engineFor(supervisor, config, lane)({}, {}, {}));
        EXPECT_EQ(answered.text, QStringLiteral("Ready when you are."));
        EXPECT_FALSE(answered.error);
    }
}
