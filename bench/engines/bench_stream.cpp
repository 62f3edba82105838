// Streams one long answer from fake-llama-server, first through ChatCompletionClient, then
// through a blocking socket that does the least work that still yields each fragment (find the
// line, decode its JSON, take the content). Reports, per reader, the median time to the first
// fragment and the process CPU time per fragment, and the client's overhead against the bare
// reader. Target: under 5 % on both.
#include "core/json.h"
#include "engines/chat_completion_client.h"
#include "engines/server_supervisor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <ctime>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace velkarion;

namespace {

// The script holds this many chunks, and main() accepts a round only when both readers counted
// exactly this many.
constexpr int kFragments = 4000;
constexpr int kRounds = 25;

// Covers all threads of this process but not the server, which runs as a child process, so
// differences between two readings hold the reader's own work.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// One reader's result for one answer. `fragments` also tells the first fragment from later ones,
// so it must start at 0.
struct Sample
{
    double firstMs = 0;
    double cpuPerFragmentUs = 0;
    int fragments = 0;
};

// Creates a new client for each call, before the clocks start, then runs a local event loop until
// the answer has ended.
Sample runClient(int port)
{
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    engines::ChatCompletionClient client(base + QStringLiteral("/v1/chat/completions"), base, {}, {}, true, 4096);
    Sample sample;
    QElapsedTimer watch;
    const double cpu = cpuSeconds();
    watch.start();
    // Guards against a coroutine that ends before loop.exec() is reached: quit() on a loop not yet
    // running has no effect, so exec() would then wait forever.
    bool done = false;
    QEventLoop loop;
    // The lambda outlives its coroutine, and the awaited call takes named values only.
    const auto stream = [&]() -> QCoro::Task<void> {
        engines::ChatPrompt prompt{QStringLiteral("s"), QStringLiteral("u")};
        engines::CancelToken token;
        engines::TextCallback onText = [&](const QString &) {
            // The post-increment yields 0 for the first fragment only, so the time is taken once.
            if (sample.fragments++ == 0)
                sample.firstMs = double(watch.nsecsElapsed()) / 1e6;
        };
        const engines::GenerationResult result =
            co_await client.complete(std::move(prompt), std::move(token), std::move(onText));
        if (result.error)
            std::fprintf(stderr, "client error: %s\n", qPrintable(*result.error));
        done = true;
        loop.quit();
    };
    auto task = stream();
    if (!done)
        loop.exec();
    // The divisor is at least 1, so an answer without fragments does not divide by zero. With 4000
    // fragments, 0.02 s of CPU time gives 5 us each.
    sample.cpuPerFragmentUs = (cpuSeconds() - cpu) * 1e6 / std::max(1, sample.fragments);
    return sample;
}

// Relies on `Connection: close`: the answer's end is seen as the end of the connection, with no
// length or header parsing.
Sample runRawSocket(int port)
{
    // Takes the body from the client's own requestBody(), so both readers ask for the same thing.
    // It is encoded before the clocks start.
    const std::string body = core::encodeJsonCompact(
        engines::ChatCompletionClient({}, {}, {}, {}, true, 4096).requestBody({QStringLiteral("s"), QStringLiteral("u")})).toStdString();
    const std::string request = "POST /v1/chat/completions HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/json; charset=utf-8\r\nConnection: close\r\n"
                                "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    Sample sample;
    QElapsedTimer watch;
    const double cpu = cpuSeconds();
    watch.start();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::write(fd, request.data(), request.size()) != ssize_t(request.size())) {
        std::perror("raw socket");
        std::exit(1);
    }
    std::string buffer;
    char chunk[16384];
    std::string text;
    // Ends on 0 (connection closed) and on a negative result (error) alike; an answer cut short
    // shows up as a wrong fragment count in main().
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
        buffer.append(chunk, std::size_t(n));
        std::size_t start = 0;
        // Handles only complete lines. If the buffer ends in `data: {"ch`, `start` stops at that
        // partial line, and the erase below keeps it for the next read to complete.
        for (std::size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1) {
            // Skips the HTTP headers and the blank lines between events as well, since they lack
            // this prefix.
            if (buffer.compare(start, 6, "data: ") != 0)
                continue;
            // Parses without exceptions: a payload that is not JSON, such as `[DONE]`, gives a
            // discarded value, which the is_object() check drops.
            const auto value = core::Json::parse(buffer.begin() + long(start) + 6, buffer.begin() + long(end), nullptr, false);
            if (!value.is_object() || !value.contains("choices"))
                continue;
            const auto &delta = value["choices"][0]["delta"];
            // A delta without string content, for example one with only a role, is not counted as
            // a fragment.
            if (delta.is_object() && delta.contains("content") && delta["content"].is_string()) {
                text += delta["content"].get<std::string>();
                if (sample.fragments++ == 0)
                    sample.firstMs = double(watch.nsecsElapsed()) / 1e6;
            }
        }
        buffer.erase(0, start);
    }
    ::close(fd);
    sample.cpuPerFragmentUs = (cpuSeconds() - cpu) * 1e6 / std::max(1, sample.fragments);
    return sample;
}

// Sorts its own copy, so the caller's order stays. `values` must not be empty; of 25 values it
// takes index 12, the middle one, and of an even number the upper of the middle two.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FAKE_LLAMA_SERVER\n", argv[0]);
        return 2;
    }
    QTemporaryDir dir;
    core::Json chunks = core::Json::array();
    for (int i = 0; i < kFragments; ++i)
        chunks.push_back("word" + std::to_string(i) + " ");
    QFile script(dir.filePath(QStringLiteral("script.json")));
    script.open(QIODevice::WriteOnly);
    // The inner braces make `responses` an array with one object, whose `chunks` are the words
    // above.
    script.write(core::encodeJsonCompact(core::Json{{"responses", {{{"chunks", chunks}}}}}));
    // Closing writes out buffered data, so the script is complete on disk before the server
    // starts.
    script.close();
    QFile model(dir.filePath(QStringLiteral("m.gguf")));
    model.open(QIODevice::WriteOnly);
    model.close();

    const int port = engines::freePort();
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FAKE_LLAMA_SCRIPT"), script.fileName());
    // The raw request sends no authorization header, so a key inherited from the environment must
    // not reach the server.
    env.remove(QStringLiteral("LLAMA_API_KEY"));
    server.setProcessEnvironment(env);
    server.start(QString::fromLocal8Bit(argv[1]), {QStringLiteral("-m"), model.fileName(), QStringLiteral("--port"), QString::number(port)});
    // Waits for the server to report that it is listening, as the first connect would fail before
    // that. Also stops when 10 s pass without output or the process ends.
    while (server.waitForReadyRead(10000) && !server.readAll().contains("listening")) {
    }

    std::vector<double> clientFirst, clientCpu, rawFirst, rawCpu;
    runClient(port); // warm-up of both paths
    runRawSocket(port);
    // Alternates the readers within each round, so a slow change in machine load affects both
    // about equally.
    for (int round = 0; round < kRounds; ++round) {
        const Sample raw = runRawSocket(port);
        const Sample client = runClient(port);
        // Per-fragment figures compare only when both readers saw the whole answer, so one
        // mismatch ends the run with no report.
        if (raw.fragments != kFragments || client.fragments != kFragments) {
            std::fprintf(stderr, "fragment count mismatch: raw %d client %d\n", raw.fragments, client.fragments);
            return 1;
        }
        rawFirst.push_back(raw.firstMs);
        rawCpu.push_back(raw.cpuPerFragmentUs);
        clientFirst.push_back(client.firstMs);
        clientCpu.push_back(client.cpuPerFragmentUs);
    }
    server.kill();
    server.waitForFinished();

    const double rf = median(rawFirst), cf = median(clientFirst), rc = median(rawCpu), cc = median(clientCpu);
    std::printf("%d fragments, median of %d rounds\n", kFragments, kRounds);
    std::printf("%-28s %12s %18s\n", "reader", "first (ms)", "CPU/fragment (us)");
    std::printf("%-28s %12.3f %18.3f\n", "bare socket + JSON", rf, rc);
    std::printf("%-28s %12.3f %18.3f\n", "ChatCompletionClient", cf, cc);
    // Relative to the bare reader: medians of 1.00 ms and 1.05 ms print +5.0 %, and a negative
    // figure means the client was faster.
    std::printf("client overhead: first fragment %+.1f %%, CPU per fragment %+.1f %%\n",
                (cf - rf) / rf * 100.0, (cc - rc) / rc * 100.0);
    return 0;
}
