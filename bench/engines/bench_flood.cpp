// A peer that floods the chat client with up to 1 GiB: one line without end, endless headers,
// endless interim answers. Reports, per flood, the error, how much the peer got to send, the
// CPU time and the process's peak RSS. Target: each ends within a few tens of MiB sent, and the
// peak RSS stays within a few tens of MiB above the baseline.
#include "engines/chat_completion_client.h"

#include "flood_server.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

using namespace velkarion;

namespace {

constexpr qint64 kFlood = qint64(1) << 30;

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

struct Flood
{
    const char *name;
    QByteArray prefix;
    QByteArray filler;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const Flood floods[] = {
        {"line without end", "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\ndata: ",
         QByteArray(64 * 1024, 'a')},
        {"header flood", "HTTP/1.1 200 OK\r\n", QByteArray("X-Flood: ") + QByteArray(1000, 'x') + "\r\n"},
        {"interim answers", "", "HTTP/1.1 100 Continue\r\n\r\n"},
    };
    std::printf("baseline peak RSS %.1f MiB\n", peakRssMiB());
    for (const Flood &flood : floods) {
        test::FloodServer server(flood.prefix, flood.filler, kFlood);
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
        engines::ChatCompletionClient client(base + QStringLiteral("/v1/chat/completions"), base, {}, {}, true, 64);
        const double cpu = cpuSeconds();
        QEventLoop loop;
        bool done = false;
        QString error;
        const auto stream = [&]() -> QCoro::Task<void> {
            engines::ChatPrompt prompt{QStringLiteral("s"), QStringLiteral("u")};
            engines::CancelToken token;
            engines::TextCallback onText;
            const engines::GenerationResult result =
                co_await client.complete(std::move(prompt), std::move(token), std::move(onText));
            error = result.error.value_or(QStringLiteral("(no error)"));
            done = true;
            loop.quit();
        };
        auto task = stream();
        if (!done)
            loop.exec();
        std::printf("%-18s sent %8.2f MiB of %d MiB, CPU %.3f s, peak RSS %.1f MiB: %s\n", flood.name,
                    double(server.sent()) / (1 << 20), int(kFlood >> 20), cpuSeconds() - cpu, peakRssMiB(),
                    qPrintable(error));
    }
    return 0;
}
