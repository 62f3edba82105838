#include "feedback_fixture.h"

#include "core/app_log.h"
#include "feedback/rating_events.h"

namespace velkarion::test {
namespace {

using core::Json;
using feedback::EventOutbox;

Json ratings(int lanes, const std::string &promptVersion)
{
    Json items = Json::array();
    for (int i = 0; i < lanes; ++i)
        items.push_back({{"rating", "up"}, {"model_tag", "m" + std::to_string(i)},
                         {"prompt_version", promptVersion}});
    return Json{{"ratings", items}};
}

// A report that cannot travel is kept whole in the application log, never cut down to fit.
TEST_F(OutboxTest, RatingsThatDoNotFitAnEventAreLoggedNotLost)
{
    config.excludedApps = {QStringLiteral("KeePass.exe")};
    feedback::IngestEndpoint none;
    outbox = std::make_unique<EventOutbox>(folder.path(), config, none);
    outbox->load();
    const core::AppLog log = core::AppLog::openLog(QDir(folder.path()).filePath(QStringLiteral("logs")));
    const std::string recorded65 = "eval500-v7.2-strip-rule5+boundary-v8b+segmented-correction-v3.1.0";
    ASSERT_EQ(recorded65.size(), 65u);
    const struct
    {
        const char *why;
        Json payload;
        QString source;
        const char *reason;
    } cases[] = {
        {"a 65-character prompt version", ratings(2, recorded65), QStringLiteral("Slack.exe"),
         "prompt_version \"eval500"},
        {"17 rated lanes", ratings(17, "v1"), QStringLiteral("Slack.exe"), "17 rated lanes, at most 16"},
        {"an excluded source", ratings(1, "v1"), QStringLiteral("KeePass.exe"), "refused"},
    };
    for (const auto &c : cases) {
        const QString id = EventOutbox::newUlid();
        EXPECT_FALSE(runTask(feedback::reportRating(*outbox, log, id, c.payload, c.source))) << c.why;
        const QByteArray written = readFile(log.path());
        const QByteArray entry = written.mid(written.lastIndexOf("rating-not-stored"));
        EXPECT_TRUE(entry.contains(id.toUtf8())) << c.why;
        EXPECT_TRUE(entry.contains(c.reason)) << c.why << ": " << entry.toStdString();
        EXPECT_TRUE(entry.contains(QByteArray::fromStdString(core::encodeJsonCompact(c.payload).toStdString())))
            << c.why;
    }
    EXPECT_TRUE(outbox->queuedIds().empty());

    const qint64 logSize = QFileInfo(log.path()).size();
    const QString id = EventOutbox::newUlid();
    EXPECT_TRUE(runTask(feedback::reportRating(*outbox, log, id, ratings(16, std::string(64, 'v')),
                                               QStringLiteral("Slack.exe"))));
    EXPECT_EQ(QFileInfo(log.path()).size(), logSize);
    EXPECT_EQ(outbox->queuedIds(), std::vector<QString>{id});
}

} // namespace
} // namespace velkarion::test
