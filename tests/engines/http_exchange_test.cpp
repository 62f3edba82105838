/*
 * Puts an HttpExchange through streamed, failing, aborted, refused and cut-off answers, once per
 * route, so that both routes must show callers the same behaviour. The helper posts a request,
 * collects status and body from the exchange's signals while the event loop runs, and returns the
 * outcome as one value for the tests to compare. Scripted answers are used up in order, so the
 * order of requests within a test matters.
 */
#include "engines/http_exchange.h"
#include "engines/server_supervisor.h"

#include "fake_server.h"
#include "test_support.h"

#include <QCoroSignal>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace velkarion;
using namespace velkarion::engines;
using namespace velkarion::test;
using core::Json;

namespace {

// What a caller could observe of one exchange. An unset status means no response headers were
// seen, and an unset error means the exchange ended normally, whatever the HTTP status was.
struct Answer
{
    std::optional<int> status;
    QByteArray body;
    std::optional<QString> error;
    int headerSignals = 0;
};

// Runs one exchange to its end, reading the body as it arrives.
Answer exchange(const QString &url, HttpExchange::Route route, const QByteArray &body = "{}",
                std::function<void(HttpExchange &)> onBytes = {})
{
    Answer answer;
    auto running = HttpExchange::post(QUrl(url), {{"content-type", "application/json"}}, body, route);
    QObject::connect(running.get(), &HttpExchange::headersReceived, [&] {
        ++answer.headerSignals;
        answer.status = running->status();
    });
    QObject::connect(running.get(), &HttpExchange::bytesReady, [&] {
        answer.body += running->read(1 << 20);
        if (onBytes)
            onBytes(*running);
    });
    // An exchange that has already finished will not signal again, so waiting for it here would
    // hang.
    if (!running->isFinished())
        runTask([&]() -> QCoro::Task<void> { co_await qCoro(running.get(), &HttpExchange::finished); }());
    // Picks up bytes left unread when the exchange finished. After an error the body keeps only
    // what arrived through bytesReady.
    if (!running->error())
        answer.body += running->read(1 << 20);
    answer.error = running->error();
    if (!answer.status)
        answer.status = running->status();
    return answer;
}

} // namespace

class HttpExchangeRoutes : public ::testing::TestWithParam<HttpExchange::Route>
{
};

TEST_P(HttpExchangeRoutes, StreamsBodiesAndReportsErrors)
{
    // One entry per request: the first gets three lines, the second a 500, the third a stream
    // without end.
    FakeServer server(Json{{"responses",
                            {{{"lines", {"data: one", ": two", "data: [DONE]"}}},
                             {{"status", 500}, {"body", "broken"}, {"content_type", "text/plain"}},
                             {{"lines", {"data: x"}}, {"endless", true}}}}});
    const QString chat = server.baseUrl() + QStringLiteral("/v1/chat/completions");

    const Answer stream = exchange(chat, GetParam(), "{\"k\":\"값\"}");
    EXPECT_EQ(stream.status, 200);
    EXPECT_EQ(stream.body, QByteArray("data: one\n: two\ndata: [DONE]\n"));
    EXPECT_FALSE(stream.error);
    EXPECT_EQ(stream.headerSignals, 1);

    // The request line, headers and body reach the server as sent.
    const Json first = server.requests().back();
    EXPECT_EQ(first["body"], "{\"k\":\"값\"}");
    EXPECT_EQ(first["content_type"], "application/json");
    EXPECT_EQ(first["path"], "/v1/chat/completions");

    const Answer failed = exchange(chat, GetParam());
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.body, QByteArray("broken"));
    // A 500 is still a complete HTTP answer, so it is reported through the status and not as an
    // error.
    EXPECT_FALSE(failed.error);

    // Aborting an endless answer ends the exchange at once, with an error.
    const Answer aborted = exchange(chat, GetParam(), "{}", [](HttpExchange &running) { running.abort(); });
    EXPECT_EQ(aborted.status, 200);
    EXPECT_TRUE(aborted.error);

    const Answer refused = exchange(QStringLiteral("http://127.0.0.1:%1/x").arg(freePort()), GetParam());
    EXPECT_FALSE(refused.status);
    ASSERT_TRUE(refused.error);
    EXPECT_FALSE(refused.error->isEmpty());
}

TEST_P(HttpExchangeRoutes, AConnectionThatClosesMidHeadersIsAnError)
{
    // Sends a status line and one header but not the blank line that ends the header block, then
    // closes.
    QTcpServer rude;
    ASSERT_TRUE(rude.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&rude, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = rude.nextPendingConnection();
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n");
        socket->flush();
        socket->disconnectFromHost();
    });
    const Answer answer = exchange(QStringLiteral("http://127.0.0.1:%1/").arg(rude.serverPort()), GetParam());
    EXPECT_TRUE(answer.error);
}

INSTANTIATE_TEST_SUITE_P(Both, HttpExchangeRoutes,
                         ::testing::Values(HttpExchange::Route::Socket, HttpExchange::Route::NetworkManager));
