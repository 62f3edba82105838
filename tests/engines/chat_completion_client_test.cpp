#include "engines/chat_completion_client.h"
#include "engines/engine_timings.h"
#include "engines/http_get.h"
#include "engines/server_supervisor.h"

#include "fake_server.h"
#include "test_support.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace velkarion;
using namespace velkarion::engines;
using namespace velkarion::test;
using core::Json;

namespace {

const QString kKey = QStringLiteral("0123abcd");

std::string chunk(const Json &content, const Json &finish = nullptr)
{
    Json delta = Json::object();
    if (!content.is_null())
        delta["content"] = content;
    return "data: " + Json{{"choices", Json::array({{{"index", 0}, {"delta", delta}, {"finish_reason", finish}}})}}.dump();
}

ChatCompletionClient localClient(const FakeServer &server, const QString &key = kKey)
{
    return ChatCompletionClient(server.baseUrl() + QStringLiteral("/v1/chat/completions"),
                                server.baseUrl() + QStringLiteral("/health"), QString(), key, true, 64);
}

struct Outcome
{
    GenerationResult result;
    QStringList fragments;
};

Outcome run(ChatCompletionClient client, CancelToken token = {},
            std::function<void(const QString &, const CancelToken &)> onFragment = {})
{
    Outcome outcome;
    outcome.result = runTask(client.complete(ChatPrompt{QStringLiteral("sys"), QStringLiteral("user")}, token,
                                             [&](const QString &fragment) {
                                                 outcome.fragments << fragment;
                                                 if (onFragment)
                                                     onFragment(fragment, token);
                                             }));
    return outcome;
}

class ShortTimings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = engineTimings();
        engineTimings().idle = std::chrono::milliseconds(400);
        engineTimings().connect = std::chrono::milliseconds(400);
        engineTimings().overall = std::chrono::milliseconds(1500);
    }
    void TearDown() override { engineTimings() = saved; }
    EngineTimings saved;
};

} // namespace

TEST(ChatCompletionStream, Rules)
{
    const std::string bigText(20000, 'x');
    struct Case
    {
        const char *name;
        Json answer;
        QString text;
        std::optional<QString> error;
        std::optional<QString> finish;
        bool truncated = false;
    } cases[] = {
        {"stop with done", {{"chunks", {"Hel", "lo"}}}, QStringLiteral("Hello"), {}, QStringLiteral("stop")},
        {"stop without done", {{"chunks", {"Hi"}}, {"done", false}}, QStringLiteral("Hi"),
         QStringLiteral("incomplete response (stop)"), QStringLiteral("stop")},
        {"done without finish reason", {{"lines", {chunk("Hi"), "data: [DONE]"}}}, QStringLiteral("Hi"),
         QStringLiteral("incomplete response (missing finish reason)"), {}},
        {"length with text", {{"chunks", {"Partial"}}, {"finish_reason", "length"}}, QStringLiteral("Partial"), {},
         QStringLiteral("length"), true},
        {"length with blank text", {{"chunks", {"  \n"}}, {"finish_reason", "length"}}, QStringLiteral("  \n"),
         QStringLiteral("incomplete response (length)"), QStringLiteral("length")},
        {"length without done", {{"chunks", {"Cut"}}, {"finish_reason", "length"}, {"done", false}},
         QStringLiteral("Cut"), {}, QStringLiteral("length"), true},
        {"null after stop keeps stop",
         {{"lines", {chunk("Hi", "stop"), chunk(nullptr, nullptr), "data: [DONE]"}}}, QStringLiteral("Hi"), {},
         QStringLiteral("stop")},
        {"no text", {{"chunks", Json::array()}}, QString(), QStringLiteral("empty response"), QStringLiteral("stop")},
        {"context error in the stream",
         {{"lines", {chunk("a"), R"(data: {"error":{"code":400,"type":"exceed_context_size_error","message":"too big"}})"}}},
         QStringLiteral("a"), QStringLiteral("too_long"), {}},
        {"other error in the stream", {{"lines", {R"(data: {"error":{"message":"slot busy"}})"}}}, QString(),
         QStringLiteral("slot busy"), {}},
        {"context error by status",
         {{"status", 400}, {"body", R"({"error":{"code":400,"type":"exceed_context_size_error","message":"x"}})"}},
         QString(), QStringLiteral("too_long"), {}},
        {"500 without body", {{"status", 500}, {"body", ""}}, QString(), QStringLiteral("HTTP 500"), {}},
        {"500 with message", {{"status", 500}, {"body", R"({"error":{"code":500,"message":"boom"}})"}}, QString(),
         QStringLiteral("HTTP 500: boom"), {}},
        {"503 with JSON text", {{"status", 503}, {"body", R"(  "warming up"  )"}}, QString(),
         QStringLiteral("HTTP 503: warming up"), {}},
        {"500 with a long plain body", {{"status", 500}, {"body", bigText}, {"content_type", "text/plain"}},
         QString(), QStringLiteral("HTTP 500: ") + QString(8192, QLatin1Char('x')), {}},
        {"comments, events, blank lines and data without a space",
         {{"lines", {": keep-alive", "event: message", "", "data:" + chunk("Hi").substr(6), "id: 7",
                     chunk(nullptr, "stop"), "data:[DONE]"}}},
         QStringLiteral("Hi"), {}, QStringLiteral("stop")},
        {"crlf line ends", {{"lines", {chunk("Hi") + "\r", chunk(nullptr, "stop") + "\r", "data: [DONE]\r"}}},
         QStringLiteral("Hi"), {}, QStringLiteral("stop")},
        {"data that is not an object", {{"lines", {"data: [1,2]"}}}, QString(),
         QStringLiteral("Malformed event data: [1,2]"), {}},
        {"a choice that is not an object", {{"lines", {R"(data: {"choices":[3]})"}}}, QString(),
         QStringLiteral("Malformed event data: a choice is not an object"), {}},
        {"a numeric finish reason", {{"lines", {R"(data: {"choices":[{"finish_reason":1}]})"}}}, QString(),
         QStringLiteral("Malformed event data: finish_reason"), {}},
        {"empty choices are skipped",
         {{"lines", {R"(data: {"choices":[]})", chunk("ok", "stop"), "data: [DONE]"}}}, QStringLiteral("ok"), {},
         QStringLiteral("stop")},
        {"unicode split across fragments", {{"chunks", {"안녕", "하세요 ✓"}}}, QStringLiteral("안녕하세요 ✓"), {},
         QStringLiteral("stop")},
    };
    FakeServer server(Json::object(), kKey);
    for (const Case &c : cases) {
        server.setScript({{"responses", {c.answer}}});
        const Outcome outcome = run(localClient(server));
        const GenerationResult &r = outcome.result;
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(r.finishReason, c.finish) << c.name;
        EXPECT_EQ(r.truncated, c.truncated) << c.name;
        EXPECT_EQ(outcome.fragments.join(QString()), c.text) << c.name;
        EXPECT_EQ(r.firstTokenMs.has_value(), !c.text.isEmpty()) << c.name;
        EXPECT_GE(r.totalMs, r.firstTokenMs.value_or(0)) << c.name;
    }
}

TEST(ChatCompletionStream, FragmentsArriveAsTheyAreSent)
{
    FakeServer server({{"responses", {{{"chunks", {"one ", "two ", "three"}}, {"delay_ms", 30}}}}}, kKey);
    const Outcome outcome = run(localClient(server));
    EXPECT_EQ(outcome.fragments, (QStringList{QStringLiteral("one "), QStringLiteral("two "), QStringLiteral("three")}));
    EXPECT_FALSE(outcome.result.error);
}

TEST(ChatCompletionRequest, BodyAndHeadersAreExact)
{
    FakeServer server(Json::object(), kKey);
    const ChatPrompt prompt{QStringLiteral("Be brief. \"quoted\""), QStringLiteral("안녕 → hello")};
    const ChatCompletionClient local = localClient(server);
    runTask(ChatCompletionClient(local).complete(prompt, {}, {}));

    const ChatCompletionClient service(server.baseUrl() + QStringLiteral("/v1/chat/completions"), QString(),
                                       QStringLiteral("m-1"), kKey, false, 7);
    runTask(ChatCompletionClient(service).complete(prompt, {}, {}));
    const ChatCompletionClient keyless(server.baseUrl() + QStringLiteral("/v1/chat/completions"), QString(),
                                       QString(), QString(), false, 7);
    runTask(ChatCompletionClient(keyless).complete(prompt, {}, {}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0]["body"].get<std::string>(),
              R"({"messages":[{"role":"system","content":"Be brief. \"quoted\""},{"role":"user","content":"안녕 → hello"}],)"
              R"("stream":true,"temperature":0,"top_k":1,"seed":1234,"max_tokens":64,"timings_per_token":true})");
    EXPECT_EQ(requests[0]["content_type"], "application/json; charset=utf-8");
    EXPECT_EQ(requests[0]["authorization"], "Bearer 0123abcd");
    EXPECT_EQ(requests[1]["body"].get<std::string>(),
              R"({"model":"m-1","messages":[{"role":"system","content":"Be brief. \"quoted\""},{"role":"user","content":"안녕 → hello"}],)"
              R"("stream":true,"temperature":0,"seed":1234,"max_tokens":7})");
    // Without a key no Authorization header goes out, and this server refuses it.
    EXPECT_EQ(requests[2]["authorization"], "");
}

TEST(ChatCompletionRequest, ClientForLanes)
{
    core::AppConfig config;
    config.maxTokens = 99;
    ScopedEnv key("VK_TEST_KEY", QByteArray("secret"));
    const auto local = clientFor(core::Lane{QStringLiteral("a"), core::EngineSpec::llamaServer(QString(), 9123), {}},
                                 config, QStringLiteral("k"));
    const auto *client = dynamic_cast<const ChatCompletionClient *>(local.get());
    ASSERT_TRUE(client);
    EXPECT_EQ(client->chatUrl(), QStringLiteral("http://127.0.0.1:9123/v1/chat/completions"));
    EXPECT_EQ(client->probeUrl(), QStringLiteral("http://127.0.0.1:9123/health"));
    EXPECT_EQ(client->apiKey(), QStringLiteral("k"));
    EXPECT_TRUE(client->localServer());
    EXPECT_EQ(client->maxTokens(), 99);

    const auto service = clientFor(
        core::Lane{QStringLiteral("b"),
                   core::EngineSpec::openAiCompatible(QStringLiteral("http://h/v1"), QStringLiteral("m"), QStringLiteral("VK_TEST_KEY")),
                   {}},
        config, QStringLiteral("k"));
    client = dynamic_cast<const ChatCompletionClient *>(service.get());
    ASSERT_TRUE(client);
    EXPECT_EQ(client->chatUrl(), QStringLiteral("http://h/v1/chat/completions"));
    EXPECT_EQ(client->probeUrl(), QStringLiteral("http://h/v1/models"));
    EXPECT_EQ(client->apiKey(), QStringLiteral("secret"));
    EXPECT_FALSE(client->localServer());

    const auto system = clientFor(core::Lane{QStringLiteral("c"), core::EngineSpec::system(), {}}, config, {});
    const EngineAvailability availability = runTask(system->checkAvailability());
    EXPECT_EQ(availability.displayText(), QStringLiteral("not_supported (no system model bridge on this platform)"));
}

TEST(ChatCompletionCancel, BeforeSendingNothingReachesTheServer)
{
    FakeServer server(Json::object(), kKey);
    CancelToken token;
    token.cancel();
    const Outcome outcome = run(localClient(server), token);
    EXPECT_EQ(outcome.result.error, QStringLiteral("cancelled"));
    EXPECT_TRUE(server.requests().empty());
}

TEST(ChatCompletionCancel, MidStreamKeepsWhatArrived)
{
    FakeServer server({{"responses", {{{"chunks", {"first", "second", "third"}}, {"delay_ms", 300}}}}}, kKey);
    const Outcome outcome = run(localClient(server), {}, [](const QString &, const CancelToken &token) { token.cancel(); });
    EXPECT_EQ(outcome.result.error, QStringLiteral("cancelled"));
    EXPECT_EQ(outcome.result.text, QStringLiteral("first"));
    EXPECT_EQ(outcome.fragments, QStringList{QStringLiteral("first")});
}

TEST_F(ShortTimings, SilenceAfterHeadersTimesOut)
{
    FakeServer server({{"responses", {{{"stall_ms", 5000}}}}}, kKey);
    const Outcome outcome = run(localClient(server));
    EXPECT_EQ(outcome.result.error, QStringLiteral("TimeoutException: response timed out"));
}

TEST_F(ShortTimings, AnEndlessStreamIsStoppedByTheOverallLimit)
{
    FakeServer server({{"responses", {{{"lines", {": tick", chunk(".")}}, {"endless", true}, {"delay_ms", 40}}}}}, kKey);
    const Outcome outcome = run(localClient(server));
    EXPECT_EQ(outcome.result.error, QStringLiteral("TimeoutException: response timed out"));
    EXPECT_FALSE(outcome.result.text.isEmpty());
    EXPECT_GE(outcome.result.totalMs, 1500);
}

TEST_F(ShortTimings, AServerThatNeverAnswersTimesOut)
{
    // Accepts the connection and never says a word.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
    const Outcome outcome = run(ChatCompletionClient(base + QStringLiteral("/v1/chat/completions"), base, {}, {}, true, 8));
    EXPECT_EQ(outcome.result.error, QStringLiteral("TimeoutException: response timed out"));
}

TEST(ChatCompletionTransport, NobodyListeningIsAnErrorNotACrash)
{
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(freePort());
    const Outcome outcome = run(ChatCompletionClient(base + QStringLiteral("/v1/chat/completions"), base, {}, {}, true, 8));
    ASSERT_TRUE(outcome.result.error);
    EXPECT_FALSE(outcome.result.error->isEmpty());
    EXPECT_NE(outcome.result.error, QStringLiteral("cancelled"));
}

TEST(HttpErrors, DetailRules)
{
    struct Case
    {
        std::optional<int> status;
        const char *body;
        const char *expected;
    } cases[] = {
        {500, "", "HTTP 500"},
        {500, "   plain words \n", "HTTP 500: plain words"},
        {404, R"({"error":{"message":"no such model","type":"not_found"}})", "HTTP 404: no such model"},
        {400, R"({"error":{"type":"exceed_context_size_error"}})", "too_long"},
        {400, R"({"error":"bad thing"})", "HTTP 400: bad thing"},
        {400, R"({"detail":"x"})", R"(HTTP 400: {"detail":"x"})"},
        {400, R"({"error":null,"message":"top"})", "HTTP 400: top"},
        {502, "[1,2]", "HTTP 502: [1,2]"},
        {std::nullopt, R"({"error":{"message":"m"}})", "m"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(httpErrorText(c.status, errorBodyDetail(c.body)), QString::fromUtf8(c.expected)) << c.body;
}

TEST(Probes, HealthAndAuthorization)
{
    FakeServer ready(Json::object(), kKey);
    EXPECT_TRUE(runTask(checkHealth(ready.baseUrl())));
    EXPECT_TRUE(runTask(checkHealth(ready.baseUrl() + QStringLiteral("/health"))));
    EXPECT_TRUE(runTask(probeAuthorized(ready.baseUrl() + QStringLiteral("/props"), kKey)));
    EXPECT_FALSE(runTask(probeAuthorized(ready.baseUrl() + QStringLiteral("/props"), QStringLiteral("other"))));
    EXPECT_FALSE(runTask(probeAuthorized(ready.baseUrl() + QStringLiteral("/props"), QString())));

    FakeServer loading(Json{{"load_ms", 60000}});
    EXPECT_FALSE(runTask(checkHealth(loading.baseUrl())));
    EXPECT_TRUE(runTask(probeAuthorized(loading.baseUrl() + QStringLiteral("/props"), QString())));

    const QString nobody = QStringLiteral("http://127.0.0.1:%1").arg(freePort());
    EXPECT_FALSE(runTask(checkHealth(nobody)));
    EXPECT_FALSE(runTask(probeAuthorized(nobody, QString())));

    const ChatCompletionClient service(nobody + QStringLiteral("/chat/completions"), nobody + QStringLiteral("/models"),
                                       {}, {}, false, 8);
    EXPECT_EQ(runTask(ChatCompletionClient(service).checkAvailability()).displayText(),
              QStringLiteral("unreachable (%1/models)").arg(nobody));
}

TEST(Probes, LoopbackHosts)
{
    for (const char *host : {"localhost", "LOCALHOST", "127.0.0.1", "127.8.9.1", "::1"})
        EXPECT_TRUE(isLoopbackHost(QString::fromLatin1(host))) << host;
    for (const char *host : {"example.com", "10.0.0.1", "localhost.example", ""})
        EXPECT_FALSE(isLoopbackHost(QString::fromLatin1(host))) << host;
}
