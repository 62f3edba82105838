#include "feedback_fixture.h"

#include "core/json.h"
#include "core/ulid.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <array>

namespace velkarion::test {
namespace {

using core::Json;
using feedback::DeliveryStatus;
using feedback::EventOutbox;
using namespace std::chrono_literals;

core::Micros at(const char *iso, int extraMicros = 0)
{
    const qint64 ms = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs)
                          .toMSecsSinceEpoch();
    return core::Micros(std::chrono::microseconds(ms * 1000 + extraMicros));
}

QString idAt(core::Micros time, std::uint8_t fill = 7)
{
    std::array<std::uint8_t, 16> random{};
    random.fill(fill);
    return core::Ulid::fromParts(core::epochMillis(time), random);
}

Json feedbackPayload(const std::string &text)
{
    Json payload = Json::object();
    payload["text"] = text;
    return payload;
}

Json ratingPayload(int lanes, const std::string &promptVersion = "eval500-v7.2-strip-rule5")
{
    Json ratings = Json::array();
    for (int i = 0; i < lanes; ++i)
        ratings.push_back({{"rating", i % 2 ? "down" : "up"},
                           {"model_tag", "lane-" + std::to_string(i)},
                           {"prompt_version", promptVersion}});
    return Json{{"ratings", ratings}};
}

bool store(EventOutbox &outbox, const char *kind, const QString &id, const Json &payload,
           std::optional<QString> source = std::nullopt)
{
    return runTask(outbox.enqueue(QString::fromLatin1(kind), id, payload, source));
}

// Runs the event loop until `done` holds; false when `limit` passes first.
bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit.count())
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Waits until the outbox has ended `count` upload passes in all.
void awaitPasses(QSignalSpy &spy, int count)
{
    while (spy.count() < count)
        ASSERT_TRUE(spy.wait(20'000)) << "no upload pass ended";
}

TEST_F(OutboxTest, PostsTheEnvelopeWithTheTokenAndDeletesItOnceDelivered)
{
    const core::Micros now = at("2026-12-16T08:10:12.345Z", 678);
    feedback::feedbackTimings().now = [now] { return now; };
    EventOutbox &box = makeOutbox();
    box.load();
    const QString id = idAt(now);
    Json payload = feedbackPayload("Hello \"you\" — 안녕");
    payload["reply_email"] = "a@b.co";
    QSignalSpy passes(&box, &EventOutbox::passEnded);
    box.registerWaiter(id);
    ASSERT_TRUE(store(box, "feedback", id, payload));
    EXPECT_EQ(runTask(box.waitForStatus(id, 10s)), DeliveryStatus::Sent);
    awaitPasses(passes, 1);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto &request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/events");
    EXPECT_EQ(request.body, "{\"schema\":1,\"kind\":\"feedback\",\"id\":\"" + id.toStdString()
                                + "\",\"ts\":\"2026-12-16T08:10:12.345678Z\",\"client_version\":"
                                  "\"1.0.10.0\",\"os\":\"linux\",\"payload\":{\"text\":\"Hello "
                                  "\\\"you\\\" — 안녕\",\"reply_email\":\"a@b.co\"}}");
    const auto header = [&](const char *name) {
        const auto found = request.headers.find(name);
        return found == request.headers.end() ? std::string("<none>") : found->second;
    };
    EXPECT_EQ(header("authorization"), "Bearer " + token.toStdString());
    EXPECT_EQ(header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(request.headers.count("authorization"), 1u);
    EXPECT_TRUE(queueFiles().isEmpty()) << queueFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(box.scheduledRetry());
}

// Events the outbox must refuse to store, each with the reason; nothing reaches the folder.
TEST_F(OutboxTest, RefusesEventsThatDoNotFit)
{
    config.excludedApps = {QStringLiteral("KeePass.exe")};
    feedback::IngestEndpoint none; // not usable: nothing is uploaded, the queue stays inspectable
    outbox = std::make_unique<EventOutbox>(folder.path(), config, none);
    outbox->load();
    const QString id = EventOutbox::newUlid();
    Json unknownKey = feedbackPayload("hi");
    unknownKey["mood"] = "good";
    Json excludedLogs = feedbackPayload("hi");
    excludedLogs["log_source_app"] = "KeePass.exe";
    Json extraItemKey = ratingPayload(1);
    extraItemKey["ratings"][0]["note"] = "x";
    Json sideways = ratingPayload(1);
    sideways["ratings"][0]["rating"] = "sideways";
    const struct
    {
        const char *why;
        const char *kind;
        QString id;
        Json payload;
        std::optional<QString> source;
    } cases[] = {
        {"rating without a source application", "rating", id, ratingPayload(1), std::nullopt},
        {"rating from an excluded application", "rating", id, ratingPayload(1), QStringLiteral("KeePass.exe")},
        {"17 rated lanes", "rating", id, ratingPayload(17), QStringLiteral("Slack.exe")},
        {"65-character prompt version", "rating", id, ratingPayload(1, std::string(65, 'v')), QStringLiteral("Slack.exe")},
        {"a rating item with a fourth member", "rating", id, extraItemKey, QStringLiteral("Slack.exe")},
        {"a rating that is neither up nor down", "rating", id, sideways, QStringLiteral("Slack.exe")},
        {"no ratings", "rating", id, ratingPayload(0), QStringLiteral("Slack.exe")},
        {"feedback with an unknown payload key", "feedback", id, unknownKey, std::nullopt},
        {"feedback whose logs come from an excluded application", "feedback", id, excludedLogs, std::nullopt},
        {"an unknown kind", "praise", id, feedbackPayload("hi"), std::nullopt},
        {"an id that is no Ulid", "feedback", QStringLiteral("../../evil"), feedbackPayload("hi"), std::nullopt},
        {"an event over 262,144 bytes", "feedback", id, feedbackPayload(std::string(262'144, 'a')), std::nullopt},
        {"a payload that is not an object", "feedback", id, Json::array(), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(store(*outbox, c.kind, c.id, c.payload, c.source)) << c.why;
    EXPECT_TRUE(queueFiles().isEmpty());

    // The limits themselves still fit, and typed input (an empty source) is a source.
    EXPECT_TRUE(store(*outbox, "rating", id, ratingPayload(16, std::string(64, 'v')), QString()));
    EXPECT_TRUE(store(*outbox, "feedback", EventOutbox::newUlid(), feedbackPayload(std::string(261'900, 'a'))));
    EXPECT_EQ(queueFiles().size(), 2);
    EXPECT_EQ(readFile(queuePath(QStringLiteral("rating-sources/") + id)), QByteArray());
}

TEST_F(OutboxTest, HoldsAtMostAHundredEventsButAQueuedOneCanBeStoredAgain)
{
    feedback::IngestEndpoint none;
    outbox = std::make_unique<EventOutbox>(folder.path(), config, none);
    EXPECT_FALSE(store(*outbox, "feedback", EventOutbox::newUlid(), feedbackPayload("early")))
        << "stored before the queue was loaded";
    outbox->load();
    QString first;
    for (int i = 0; i < EventOutbox::kMaxEvents; ++i) {
        const QString id = EventOutbox::newUlid();
        first = first.isEmpty() ? id : first;
        ASSERT_TRUE(store(*outbox, "feedback", id, feedbackPayload("n" + std::to_string(i))));
    }
    EXPECT_FALSE(store(*outbox, "feedback", EventOutbox::newUlid(), feedbackPayload("one more")));
    EXPECT_TRUE(store(*outbox, "feedback", first, feedbackPayload("again")));
    EXPECT_EQ(queueFiles().size(), EventOutbox::kMaxEvents);
    EXPECT_TRUE(readFile(queuePath(first + QStringLiteral(".json"))).contains("again"));
}

TEST_F(OutboxTest, LoadKeepsGoodEventsAndDeletesBrokenOnes)
{
    const core::Micros now = core::nowMicros();
    const auto daysAgo = [&](int days, int fill) {
        const core::Micros then = now - std::chrono::hours(24 * days);
        return std::pair{idAt(then, fill), core::isoUtc(then)};
    };
    const auto envelope = [](const QString &id, const QString &ts, const char *kind, Json payload) {
        Json event{{"schema", 1}, {"kind", kind}, {"id", id.toStdString()},
                   {"ts", ts.toStdString()}, {"client_version", "1.0.10.0"}, {"os", "linux"},
                   {"payload", payload}};
        return event;
    };
    QDir().mkpath(queuePath(QStringLiteral("rating-sources")));
    const auto [fresh, freshTs] = daysAgo(1, 1);
    Json legacy = envelope(fresh, freshTs, "feedback", feedbackPayload("kept"));
    legacy["machine_hash"] = "abc";
    writeFile(queuePath(fresh + QStringLiteral(".json")), core::encodeJsonFile(legacy));
    const auto [rated, ratedTs] = daysAgo(2, 2);
    writeFile(queuePath(rated + QStringLiteral(".json")),
              core::encodeJsonCompact(envelope(rated, ratedTs, "rating", ratingPayload(2))));
    writeFile(queuePath(QStringLiteral("rating-sources/") + rated), "Slack.exe");
    const auto [orphan, orphanTs] = daysAgo(2, 3); // a rating whose source is gone
    writeFile(queuePath(orphan + QStringLiteral(".json")),
              core::encodeJsonCompact(envelope(orphan, orphanTs, "rating", ratingPayload(1))));
    const auto [old, oldTs] = daysAgo(30, 4);
    writeFile(queuePath(old + QStringLiteral(".json")),
              core::encodeJsonCompact(envelope(old, oldTs, "feedback", feedbackPayload("stale"))));
    const auto [moved, movedTs] = daysAgo(1, 5);
    const QString otherName = idAt(now, 6) + QStringLiteral(".json");
    writeFile(queuePath(otherName),
              core::encodeJsonCompact(envelope(moved, movedTs, "feedback", feedbackPayload("moved"))));
    writeFile(queuePath(fresh + QStringLiteral(".json.tmp")), "{\"half");
    writeFile(queuePath(idAt(now, 8) + QStringLiteral(".json")), "not json");
    writeFile(queuePath(QStringLiteral("feedback-salt")), "salt");

    feedback::IngestEndpoint none;
    outbox = std::make_unique<EventOutbox>(folder.path(), config, none);
    outbox->load();
    EXPECT_TRUE(outbox->ready());
    const std::vector<QString> expected{fresh, rated};
    std::vector<QString> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(outbox->queuedIds(), sorted);
    QStringList files{fresh + QStringLiteral(".json"), rated + QStringLiteral(".json")};
    files.sort();
    EXPECT_EQ(queueFiles(), files);
    const QByteArray rewritten = readFile(queuePath(fresh + QStringLiteral(".json")));
    EXPECT_FALSE(rewritten.contains("machine_hash"));
    EXPECT_TRUE(rewritten.contains("\"text\":\"kept\""));
    EXPECT_FALSE(QFile::exists(queuePath(QStringLiteral("rating-sources/") + orphan)));
    EXPECT_TRUE(QFile::exists(queuePath(QStringLiteral("rating-sources/") + rated)));
}

TEST_F(OutboxTest, AnEventThatTurnsThirtyDaysOldWhileQueuedFailsAtItsNextPass)
{
    // Microseconds past the half millisecond: the age must not be read rounded.
    core::Micros now = at("2026-12-16T08:10:12.345Z", 678);
    feedback::feedbackTimings().now = [&now] { return now; };
    server.script({{500}});
    EventOutbox &box = makeOutbox();
    box.load();
    QSignalSpy passes(&box, &EventOutbox::passEnded);
    const QString id = EventOutbox::newUlid();
    ASSERT_TRUE(store(box, "feedback", id, feedbackPayload("offline")));
    awaitPasses(passes, 1);
    ASSERT_EQ(box.queuedIds().size(), 1u);

    now += std::chrono::hours(24 * 30);
    box.registerWaiter(id);
    box.flush();
    EXPECT_EQ(runTask(box.waitForStatus(id, 10s)), DeliveryStatus::Failed);
    awaitPasses(passes, 2);
    EXPECT_EQ(server.requests().size(), 1u) << "an expired event was posted";
    EXPECT_TRUE(queueFiles().isEmpty());
}

TEST_F(OutboxTest, RetryableFailuresBackOffByDoublingUpToTheLimitAndASuccessResets)
{
    // The real 30 s … 60 min, scaled down by 7500.
    feedback::feedbackTimings().retryBase = 4ms;
    feedback::feedbackTimings().retryMax = 480ms;
    std::deque<IngestServer::Answer> answers(9, IngestServer::Answer{500});
    answers.push_back({200});
    answers.push_back({200});
    answers.push_back({503});
    server.script(answers);
    EventOutbox &box = makeOutbox();
    box.load();
    QSignalSpy passes(&box, &EventOutbox::passEnded);
    std::vector<std::optional<std::chrono::milliseconds>> delays;
    QObject::connect(&box, &EventOutbox::passEnded, &box,
                     [&] { delays.push_back(box.scheduledRetry()); });
    ASSERT_TRUE(store(box, "feedback", EventOutbox::newUlid(), feedbackPayload("first")));
    ASSERT_TRUE(store(box, "feedback", EventOutbox::newUlid(), feedbackPayload("second")));
    awaitPasses(passes, 10);
    const std::vector<std::optional<std::chrono::milliseconds>> expected{
        4ms, 8ms, 16ms, 32ms, 64ms, 128ms, 256ms, 480ms, 480ms, std::nullopt};
    EXPECT_EQ(delays, expected);
    // Nine failed passes each stopped at the first event; the tenth delivered both.
    EXPECT_EQ(server.requests().size(), 11u);
    EXPECT_TRUE(box.queuedIds().empty());

    ASSERT_TRUE(store(box, "feedback", EventOutbox::newUlid(), feedbackPayload("third")));
    awaitPasses(passes, 11);
    ASSERT_GE(delays.size(), 11u);
    EXPECT_EQ(delays[10], std::optional(4ms)) << "a delivery did not reset the delay";
}

TEST_F(OutboxTest, EachStatusHasItsMeaning)
{
    const struct
    {
        int status;
        DeliveryStatus outcome;
    } cases[] = {
        {200, DeliveryStatus::Sent},   {204, DeliveryStatus::Sent},   {400, DeliveryStatus::Failed},
        {413, DeliveryStatus::Failed}, {415, DeliveryStatus::Failed}, {422, DeliveryStatus::Failed},
        {302, DeliveryStatus::Queued}, {401, DeliveryStatus::Queued}, {403, DeliveryStatus::Queued},
        {404, DeliveryStatus::Queued}, {408, DeliveryStatus::Queued}, {429, DeliveryStatus::Queued},
        {502, DeliveryStatus::Queued},
    };
    for (const auto &c : cases) {
        QTemporaryDir data;
        server.script({{c.status}});
        feedback::IngestEndpoint endpoint{QUrl(server.eventsUrl()), token};
        EventOutbox box(data.path(), config, endpoint);
        box.load();
        const auto status = runTask(box.submitFeedback(feedbackPayload("status")));
        EXPECT_EQ(status, c.outcome) << c.status;
        EXPECT_EQ(box.queuedIds().size(), c.outcome == DeliveryStatus::Queued ? 1u : 0u) << c.status;
    }
}

TEST_F(OutboxTest, ARefusedEventIsDeletedAndThePassGoesOn)
{
    server.script({{200}, {422}, {200}});
    feedback::IngestEndpoint none;
    outbox = std::make_unique<EventOutbox>(folder.path(), config, none);
    outbox->load();
    std::vector<QString> ids;
    const core::Micros start = core::nowMicros();
    for (const char *text : {"a", "b", "c"}) {
        // a millisecond apart, so their names sort in the order they were made
        ids.push_back(idAt(start + std::chrono::milliseconds(ids.size())));
        ASSERT_TRUE(store(*outbox, "feedback", ids.back(), feedbackPayload(text)));
    }
    outbox.reset();
    // The queue from disk, uploaded in one pass.
    EventOutbox &box = makeOutbox();
    QSignalSpy passes(&box, &EventOutbox::passEnded);
    box.load();
    awaitPasses(passes, 1);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(requests[i].eventId, ids[i].toStdString());
    EXPECT_TRUE(queueFiles().isEmpty());
    EXPECT_FALSE(box.scheduledRetry());
}

TEST_F(OutboxTest, APostThatOutlastsItsLimitFailsAndIsRetried)
{
    feedback::feedbackTimings().post = 300ms;
    server.script({{200, 1500ms}});
    EventOutbox &box = makeOutbox();
    box.load();
    QSignalSpy passes(&box, &EventOutbox::passEnded);
    const auto status = runTask(box.submitFeedback(feedbackPayload("slow")));
    EXPECT_EQ(status, DeliveryStatus::Queued);
    awaitPasses(passes, 1);
    EXPECT_EQ(box.queuedIds().size(), 1u);
    EXPECT_EQ(box.scheduledRetry(), std::optional(std::chrono::milliseconds(30'000)));
}

// A connection closed before the answer may have delivered the event: the post is not sent
// again behind the outbox's back, only at its own next attempt.
TEST_F(OutboxTest, AConnectionClosedBeforeTheAnswerMeansOnePostPerAttempt)
{
    IngestServer::Answer cut;
    cut.cut = true;
    server.setFallback(cut);
    EventOutbox &box = makeOutbox();
    box.load();
    QSignalSpy passes(&box, &EventOutbox::passEnded);
    EXPECT_EQ(runTask(box.submitFeedback(feedbackPayload("once"))), DeliveryStatus::Queued);
    awaitPasses(passes, 1);
    EXPECT_EQ(server.arrivals(), 1);
    EXPECT_EQ(box.queuedIds().size(), 1u);
    EXPECT_TRUE(box.scheduledRetry());

    box.flush();
    awaitPasses(passes, 2);
    EXPECT_EQ(server.arrivals(), 2);
    EXPECT_EQ(box.queuedIds().size(), 1u);
}

TEST_F(OutboxTest, SwitchingUploadsOffDuringAPassStopsItAndDiscardsTheQueue)
{
    server.setFallback({200, 400ms});
    EventOutbox &box = makeOutbox();
    box.load();
    QSignalSpy passes(&box, &EventOutbox::passEnded);
    ASSERT_TRUE(store(box, "rating", EventOutbox::newUlid(), ratingPayload(1), QStringLiteral("Slack.exe")));
    ASSERT_TRUE(store(box, "feedback", EventOutbox::newUlid(), feedbackPayload("b")));
    ASSERT_TRUE(store(box, "feedback", EventOutbox::newUlid(), feedbackPayload("c")));
    ASSERT_TRUE(box.uploading());
    // The first post has reached the service, which takes its time to answer.
    ASSERT_TRUE(waitUntil([&] { return server.arrivals() >= 1; }, 10s));
    config.sendFeedback = false;
    runTask(box.applyUploadSetting());
    awaitPasses(passes, 1);
    EXPECT_TRUE(box.queuedIds().empty());
    EXPECT_TRUE(queueFiles().isEmpty());
    EXPECT_EQ(QDir(queuePath(QStringLiteral("rating-sources"))).entryList(QDir::Files).size(), 1);
    // The post under way was the only one.
    server.waitForPosts(1, 2s);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(box.scheduledRetry());
}

} // namespace
} // namespace velkarion::test
