// verify() of a 2 GB file against `openssl dgst -sha256` of the same file, both from the page
// cache (one warm-up read first), best of three each. Target: at least 0.95 × OpenSSL's speed.
#include "bench_files.h"

#include "provisioning/model_downloader.h"
#include "provisioning/sha256_file.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace velkarion;

namespace {

double timeVerify(const QString &path, const provisioning::ModelCatalogEntry &entry, bool *matched)
{
    provisioning::ModelDownloader downloader;
    QEventLoop loop;
    const auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    auto run = [&]() -> QCoro::Task<void> {
        const bool ok = co_await downloader.verify(path, entry);
        *matched = ok;
        seconds = bench::secondsSince(start);
        loop.quit();
    };
    auto task = run();
    if (seconds == 0)
        loop.exec();
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString path = folder + QStringLiteral("/bench-verify.bin");
    bench::ensureBenchFile(path, bench::kBenchBytes);

    const provisioning::ModelCatalogEntry entry{QStringLiteral("bench-verify.bin"), QString(),
                                                *provisioning::sha256File(path), bench::kBenchBytes};
    const double mb = double(bench::kBenchBytes) / 1e6;
    double ours = 1e9;
    double theirs = 1e9;
    for (int round = 0; round < 3; ++round) {
        bool matched = false;
        ours = std::min(ours, timeVerify(path, entry, &matched));
        if (!matched) {
            std::fputs("verify did not match\n", stderr);
            return 1;
        }
        const double openssl = bench::timeCommand(QStringLiteral("openssl dgst -sha256 '%1'").arg(path));
        if (openssl < 0) {
            std::fputs("openssl dgst failed\n", stderr);
            return 1;
        }
        theirs = std::min(theirs, openssl);
    }
    std::printf("verify           %7.0f MB/s  (%.2f s for %.0f MB)\n", mb / ours, ours, mb);
    std::printf("openssl dgst     %7.0f MB/s  (%.2f s)\n", mb / theirs, theirs);
    std::printf("ratio            %7.3f ×  (target >= 0.95)\n", theirs / ours);
    return 0;
}
