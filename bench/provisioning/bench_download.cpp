// A 2 GB download over loopback HTTPS through ModelDownloader against curl from the same server
// (a child process of this program), the same file and the same TLS suite, both writing to disk.
// Runs alternate between the two, the one that goes first changing every round, so a busy
// machine slows both alike; each side keeps its best of ROUNDS (default 3). Reports the transfer
// throughput (until the last byte is written; the digest check that follows is timed separately),
// the CPU time each client spent on the transfer, the TLS suite each side negotiated and this
// process's peak resident memory. Targets: at least 0.9 × curl's speed, under 64 MiB resident.
// Run: bench-download [FOLDER [ROUNDS]]
#include "bench_files.h"
#include "test_tls.h"

#include "provisioning/model_downloader.h"
#include "provisioning/sha256_file.h"
#include "provisioning/tls_trust.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QRegularExpression>
#include <QFile>
#include <QProcess>
#include <QSslCipher>
#include <QSslSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <thread>
#include <unistd.h>

using namespace velkarion;

namespace {

int serve(const char *file, const char *cert, const char *key)
{
    httplib::SSLServer server(cert, key);
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    server.Get("/file.bin", [fd, size](const httplib::Request &, httplib::Response &response) {
        response.set_content_provider(size_t(size), "application/octet-stream",
                                      [fd](size_t offset, size_t length, httplib::DataSink &sink) {
                                          char buffer[256 * 1024];
                                          const ssize_t got = ::pread(
                                              fd, buffer, std::min(length, sizeof buffer), off_t(offset));
                                          return got > 0 && sink.write(buffer, size_t(got));
                                      });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::cout << port << std::endl;
    std::thread stopper([&server] {
        std::string line;
        std::getline(std::cin, line);
        server.stop();
    });
    server.listen_after_bind();
    stopper.join();
    return 0;
}

struct Timing
{
    double transfer = 0;
    double total = 0;
    double cpu = 0; // CPU seconds of the transfer
};

Timing timeOurs(const provisioning::ModelCatalogEntry &entry, const QString &target)
{
    provisioning::ModelDownloader downloader;
    QEventLoop loop;
    Timing timing;
    bool done = false;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = bench::cpuSeconds(false);
    provisioning::ProgressFunction progress = [&](const QString &status, qint64 received, qint64 total) {
        if (status.startsWith(QStringLiteral("Downloading")) && received == total) {
            timing.transfer = bench::secondsSince(start);
            timing.cpu = bench::cpuSeconds(false) - cpuStart;
        }
    };
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await downloader.download(entry, target, progress);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "download failed: %s\n", error.what());
        }
        timing.total = bench::secondsSince(start);
        done = true;
        loop.quit();
    };
    auto task = run();
    if (!done)
        loop.exec();
    return timing;
}

// The suite Qt's default TLS configuration, the one the downloader uses, agrees with the server.
QString qtSuite(quint16 port)
{
    QSslSocket socket;
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForEncrypted(10'000))
        return QStringLiteral("(no TLS: ") + socket.errorString() + ')';
    const QString suite = socket.sessionProtocol() == QSsl::TlsV1_3
                              ? QStringLiteral("TLSv1.3 / ") + socket.sessionCipher().name()
                              : socket.sessionCipher().name();
    socket.disconnectFromHost();
    return suite;
}

QString curlSuite(const QString &caFile, const QString &url)
{
    QProcess curl;
    curl.setProcessChannelMode(QProcess::MergedChannels);
    curl.start(QStringLiteral("curl"), {QStringLiteral("-sv"), QStringLiteral("--cacert"), caFile,
                                        QStringLiteral("-r"), QStringLiteral("0-0"),
                                        QStringLiteral("-o"), QStringLiteral("/dev/null"), url});
    curl.waitForFinished(10'000);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("SSL connection using ([^\\r\\n]+)"))
            .match(QString::fromLocal8Bit(curl.readAll()));
    return match.hasMatch() ? match.captured(1).trimmed() : QStringLiteral("(unknown)");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::string(argv[1]) == "--serve")
        return serve(argv[2], argv[3], argv[4]);

    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const test::TestCertificates certificates =
        test::makeTestCertificates(temporary.path(), QStringLiteral("Velkarion Bench CA"));
    qputenv("SSL_CERT_FILE", QFile::encodeName(certificates.caFile));
    QCoreApplication app(argc, argv);
    provisioning::trustCertificatesFromEnvironment();

    const QString source = folder + QStringLiteral("/bench-source.bin");
    bench::ensureBenchFile(source, bench::kBenchBytes);
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--serve"), source, certificates.certFile, certificates.keyFile});
    if (!server.waitForReadyRead(10'000)) {
        std::fputs("the server did not start\n", stderr);
        return 1;
    }
    const quint16 port = server.readLine().trimmed().toUShort();
    const QString url = QStringLiteral("https://127.0.0.1:%1/file.bin").arg(port);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const provisioning::ModelCatalogEntry entry{QStringLiteral("bench-target.bin"), url,
                                                *provisioning::sha256File(source),
                                                bench::kBenchBytes};
    const QString target = folder + QStringLiteral("/bench-target.bin");
    const QString curlTarget = folder + QStringLiteral("/bench-curl.bin");

    const double mb = double(bench::kBenchBytes) / 1e6;
    Timing ours{1e9, 1e9, 1e9};
    double curl = 1e9;
    double curlCpu = 1e9;
    const auto runOurs = [&]() -> bool {
        QFile::remove(target);
        const Timing timing = timeOurs(entry, target);
        const bool complete = QFileInfo(target).size() == bench::kBenchBytes;
        QFile::remove(target);
        ours.transfer = std::min(ours.transfer, timing.transfer);
        ours.total = std::min(ours.total, timing.total);
        ours.cpu = std::min(ours.cpu, timing.cpu);
        return complete;
    };
    const auto runCurl = [&]() -> bool {
        const double cpuStart = bench::cpuSeconds(true);
        const double seconds = bench::timeCommand(
            QStringLiteral("curl -sS --fail --cacert '%1' -o '%2' '%3'").arg(certificates.caFile, curlTarget, url));
        QFile::remove(curlTarget);
        curl = std::min(curl, seconds < 0 ? curl : seconds);
        curlCpu = std::min(curlCpu, bench::cpuSeconds(true) - cpuStart);
        return seconds >= 0;
    };
    for (int round = 0; round < rounds; ++round) {
        const bool oursFirst = round % 2 == 0;
        const bool first = oursFirst ? runOurs() : runCurl();
        const bool second = oursFirst ? runCurl() : runOurs();
        if (!first || !second) {
            std::fputs("a download did not complete\n", stderr);
            return 1;
        }
    }
    const QString ourSuite = qtSuite(port);
    const QString theirSuite = curlSuite(certificates.caFile, url);
    server.write("\n");
    server.waitForFinished(10'000);

    std::printf("ModelDownloader  %7.0f MB/s  (%.2f s transfer, %.2f s with the digest check)\n",
                mb / ours.transfer, ours.transfer, ours.total);
    std::printf("curl             %7.0f MB/s  (%.2f s)\n", mb / curl, curl);
    std::printf("TLS              ours %s, curl %s\n", qPrintable(ourSuite), qPrintable(theirSuite));
    // Less at the mercy of a busy machine than the wall clock: CPU time the client spent.
    std::printf("client CPU       ours %.2f s, curl %.2f s (user + system, least of the rounds)\n",
                ours.cpu, curlCpu);
    std::printf("rounds           %d, best of each\n", rounds);
    std::printf("ratio            %7.3f ×  (target >= 0.9)\n", curl / ours.transfer);
    std::printf("peak RSS         %7.1f MiB (target < 64)\n", bench::peakRssMiB());
    return 0;
}
