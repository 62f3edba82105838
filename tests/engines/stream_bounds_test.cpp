// A peer that floods the stream reader: an endless line, endless headers, an endless chunk-size
// line. Each ends the request with its own error long before the flood ends.
#include "engines/chat_completion_client.h"
#include "engines/event_stream.h"
#include "engines/http_head.h"

#include "flood_server.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace velkarion;
using namespace velkarion::engines;
using namespace velkarion::test;

namespace {

constexpr qint64 kFloodLimit = 64 * 1024 * 1024;

struct Flood
{
    const char *name;
    QByteArray prefix;
    QByteArray filler;
    QString error;
};

class StreamBounds : public ::testing::TestWithParam<Flood>
{
};

} // namespace

TEST_P(StreamBounds, AFloodEndsTheRequestWithItsErrorSoon)
{
    const Flood &flood = GetParam();
    FloodServer server(flood.prefix, flood.filler, kFloodLimit);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    ChatCompletionClient client(base + QStringLiteral("/v1/chat/completions"), base + QStringLiteral("/health"),
                                QString(), QString(), true, 64);
    QStringList fragments;
    const GenerationResult result = runTask(client.complete(ChatPrompt{QStringLiteral("s"), QStringLiteral("u")}, {},
                                                            [&](const QString &text) { fragments << text; }));
    EXPECT_EQ(result.error, flood.error);
    EXPECT_TRUE(fragments.isEmpty());
    // The reader gave up near its limit, not at the end of the flood.
    EXPECT_LT(server.sent(), kFloodLimit / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, StreamBounds,
    ::testing::Values(
        Flood{"LineWithoutEnd", "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\ndata: ",
              QByteArray(64 * 1024, 'a'), QStringLiteral("A line of the response is longer than 8 MiB")},
        Flood{"ChunkedLineWithoutEnd", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
              "10000\r\n" + QByteArray(0x10000, 'a') + "\r\n",
              QStringLiteral("A line of the response is longer than 8 MiB")},
        Flood{"HeaderFlood", "HTTP/1.1 200 OK\r\n", QByteArray("X-Flood: ") + QByteArray(1000, 'x') + "\r\n",
              QStringLiteral("The response headers are larger than 64 KiB")},
        Flood{"InterimAnswerFlood", "", "HTTP/1.1 100 Continue\r\n\r\n",
              QStringLiteral("The response headers are larger than 64 KiB")},
        Flood{"ChunkSizeWithoutEnd", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
              QByteArray(4096, '1'), QStringLiteral("Malformed chunked response")}),
    [](const ::testing::TestParamInfo<Flood> &info) { return std::string(info.param.name); });

TEST(EventLineReader, LinesDoNotDependOnHowTheStreamIsCut)
{
    const QByteArray stream = "data: one\r\n\ndata: two\n: note\ndata: three";
    QList<QByteArray> whole;
    EventLineReader reader;
    ASSERT_TRUE(reader.feed(stream, [&](QByteArrayView line) {
        whole << line.toByteArray();
        return true;
    }));
    whole << reader.takeRest();
    EXPECT_EQ(whole, (QList<QByteArray>{"data: one\r", "", "data: two", ": note", "data: three"}));

    QList<QByteArray> bytewise;
    EventLineReader slow;
    for (const char c : stream)
        ASSERT_TRUE(slow.feed(QByteArrayView(&c, 1), [&](QByteArrayView line) {
            bytewise << line.toByteArray();
            return true;
        }));
    bytewise << slow.takeRest();
    EXPECT_EQ(bytewise, whole);
}

TEST(EventLineReader, ALineJustBelowTheLimitPassesOneAboveFails)
{
    const auto feedLine = [](qsizetype length) {
        EventLineReader reader;
        qsizetype seen = -1;
        const bool ok = reader.feed(QByteArray(length, 'a') + '\n', [&](QByteArrayView line) {
            seen = line.size();
            return true;
        });
        return ok ? seen : -1;
    };
    EXPECT_EQ(feedLine(EventLineReader::kMaxLineBytes), EventLineReader::kMaxLineBytes);
    EXPECT_EQ(feedLine(EventLineReader::kMaxLineBytes + 1), -1);
}

TEST(HttpHeadReader, FindsTheEndOfTheHeadAcrossReadsAndLeavesTheBody)
{
    const QByteArray response = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";
    HttpHeadReader reader;
    QByteArray in;
    HttpHeadReader::State state = HttpHeadReader::State::Incomplete;
    for (const char c : response) {
        in.append(c);
        state = reader.read(in);
        if (state != HttpHeadReader::State::Incomplete)
            break;
    }
    ASSERT_EQ(state, HttpHeadReader::State::Complete);
    EXPECT_EQ(reader.status(), 200);
    EXPECT_EQ(reader.framing(), HttpHeadReader::Framing::Length);
    EXPECT_EQ(reader.contentLength(), 5);
    EXPECT_TRUE(in.isEmpty()); // the body had not arrived when the head was complete

    for (const QByteArray &bad : {QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n"),
                                  QByteArray("HTTP/1.1 2x0 OK\r\n\r\n"), QByteArray("ICY 200 OK\r\n\r\n")}) {
        HttpHeadReader fresh;
        QByteArray copy = bad;
        EXPECT_EQ(fresh.read(copy), HttpHeadReader::State::Failed) << bad.toStdString();
        EXPECT_EQ(fresh.error(), QStringLiteral("Malformed HTTP response"));
    }
}
