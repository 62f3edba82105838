#include "records_summary.h"

#include "test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velkarion;
using namespace velkarion::cli;
using core::Json;
using velkarion::test::writeFile;

namespace {

Json lane(const char *id, const char *tag, const char *version, const char *rating)
{
    Json item = { { "lane", id }, { "model_tag", tag } };
    if (version)
        item["prompt_version"] = version;
    item["text"] = "…";
    item["rating"] = rating;
    return item;
}

QByteArray line(const char *ts, const char *version, const Json &lanes, const char *applied)
{
    const Json record = { { "schema", 2 }, { "kind", "request" }, { "id", ts }, { "ts", ts },
        { "prompt_version", version }, { "lanes", lanes },
        { "applied_lane", applied ? Json(applied) : Json(nullptr) } };
    return core::encodeJsonCompact(record) + '\n';
}

// Four requests over three days, with what a crash and a curious user leave behind.
class RecordsFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        writeFile(path("2026-12-01.jsonl"),
            line("2026-12-01T09:00:00.000Z", "p1",
                { lane("a", "m1", "p1", "up"), lane("b", "m2", "p1", "down") }, "a")
                + line("2026-12-01T23:59:59.999Z", "p1",
                    { lane("a", "m1", "p1", "none"), lane("b", "m2", "p1", "up") }, "b"));
        writeFile(path("2026-12-02.jsonl"),
            line("2026-12-02T00:00:00.000Z", "p2",
                // A lane without its own version counts under the request's.
                { lane("a", "m1", "p2", "down"), lane("b", "m2", nullptr, "none") }, nullptr)
                + "{\"schema\":2,\"kind\":\"requ\n\n");
        writeFile(path("2026-12-03.jsonl"),
            line("2026-12-03T12:00:00.000Z", "p1", Json::array({ lane("a", "m1", "p1", "up") }), "a"));
        writeFile(path("notes.jsonl"), line("2026-12-05T12:00:00.000Z", "p9",
                                           Json::array({ lane("a", "m9", "p9", "up") }), "a"));
        writeFile(path("2026-12-06.txt"), "not records");
    }

    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
};

struct Row
{
    const char *tag;
    const char *version;
    int lanes, up, down, applied;
};

} // namespace

TEST_F(RecordsFixture, CountsPerModelTagAndPromptVersion)
{
    struct Case
    {
        const char *since;
        int requests;
        int lanes;
        int damaged;
        QList<Row> rows;
    };
    const Case cases[] = {
        { nullptr, 4, 7, 1,
            { { "m1", "p1", 3, 2, 0, 2 }, { "m1", "p2", 1, 0, 1, 0 }, { "m2", "p1", 2, 1, 1, 1 },
                { "m2", "p2", 1, 0, 0, 0 } } },
        { "2026-12-02", 2, 3, 1,
            { { "m1", "p1", 1, 1, 0, 1 }, { "m1", "p2", 1, 0, 1, 0 }, { "m2", "p2", 1, 0, 0, 0 } } },
        { "2026-12-03", 1, 1, 0, { { "m1", "p1", 1, 1, 0, 1 } } },
        { "2026-12-04", 0, 0, 0, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.since ? c.since : "all");
        const std::optional<QDate> since
            = c.since ? parseDay(QString::fromLatin1(c.since)) : std::nullopt;
        const RecordsSummary summary = summarizeRecords(dir.path(), since);
        EXPECT_EQ(summary.requests, c.requests);
        EXPECT_EQ(summary.lanes, c.lanes);
        EXPECT_EQ(summary.damagedLines, c.damaged);
        ASSERT_EQ(summary.rows.size(), c.rows.size());
        for (qsizetype i = 0; i < c.rows.size(); ++i) {
            const Row &want = c.rows[i];
            const RecordsRow &got = summary.rows[i];
            EXPECT_EQ(got.modelTag, QString::fromLatin1(want.tag));
            EXPECT_EQ(got.promptVersion, QString::fromLatin1(want.version));
            EXPECT_EQ(got.lanes, want.lanes) << want.tag << " " << want.version;
            EXPECT_EQ(got.up, want.up) << want.tag << " " << want.version;
            EXPECT_EQ(got.down, want.down) << want.tag << " " << want.version;
            EXPECT_EQ(got.applied, want.applied) << want.tag << " " << want.version;
        }
        const Json json = recordsJson(summary);
        EXPECT_EQ(json["requests"], c.requests);
        EXPECT_EQ(json["since"], c.since ? Json(c.since) : Json(nullptr));
        EXPECT_EQ(json["models"].size(), size_t(c.rows.size()));
    }
}

TEST_F(RecordsFixture, TheTableLinesUpNamesLeftAndCountsRight)
{
    EXPECT_EQ(recordsTable(summarizeRecords(dir.path(), std::nullopt)),
        QStringLiteral("4 requests, 7 lanes in %1\n"
                       "\n"
                       "MODEL TAG  PROMPT VERSION  LANES  UP  DOWN  APPLIED\n"
                       "m1         p1                  3   2     0        2\n"
                       "m1         p2                  1   0     1        0\n"
                       "m2         p1                  2   1     1        1\n"
                       "m2         p2                  1   0     0        0\n"
                       "\n"
                       "1 line was not a request record and skipped.\n")
            .arg(dir.path()));
    EXPECT_EQ(recordsTable(summarizeRecords(dir.path(), parseDay(QStringLiteral("2026-12-04")))),
        QStringLiteral("No request records since 2026-12-04 in %1\n").arg(dir.path()));
    EXPECT_EQ(recordsTable(summarizeRecords(path("missing"), std::nullopt)),
        QStringLiteral("No request records in %1\n").arg(path("missing")));
}

TEST(RecordsDay, OnlyARealCalendarDayIsADate)
{
    EXPECT_EQ(parseDay(QStringLiteral("2026-02-28")), QDate(2026, 2, 28));
    for (const char *text : { "2026-02-30", "2026-2-28", "26-02-28", "2026-02-28T00:00", "", "today" })
        EXPECT_FALSE(parseDay(QString::fromLatin1(text))) << text;
}
