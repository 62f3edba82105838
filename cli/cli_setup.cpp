/*
 * Installs the missing models and runtime from a terminal, and reports whether such an
 * installation is still due. Both paths build a model storage and a config for it, then ask a
 * RuntimeInstaller whether setup is needed and how many bytes are missing. The installation goes
 * on to download, and its progress callback feeds a ProgressPrinter, which keeps the latest values
 * so that a one-second timer can show them again while nothing arrives. A termination request sets
 * a flag and cancels the downloader; that flag is looked at before a failure when the exit status
 * is chosen.
 */
#include "cli_setup.h"

#include "core/errors.h"
#include "core/termination_watcher.h"
#include "provisioning/errors.h"
#include "provisioning/lane_paths.h"
#include "provisioning/model_downloader.h"
#include "provisioning/model_storage.h"
#include "provisioning/runtime_installer.h"
#include "provisioning/speed_meter.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace velkarion::cli {

namespace {

constexpr int kBarWidth = 24;
constexpr std::int64_t kPlainLineEveryUs = 5'000'000;

// Flushes after each write, because a progress line redrawn without a newline could otherwise sit
// in the stream's buffer.
void writeText(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString megabytes(qint64 bytes) { return QString::number(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB"); }

// Units are decimal and switch at exactly 1e9 bytes: 999,999,999 prints as "1000.0 MB",
// 1,000,000,000 as "1.0 GB".
QString sizeText(qint64 bytes)
{
    if (bytes < 1'000'000'000)
        return megabytes(bytes);
    return QString::number(double(bytes) / 1e9, 'f', 1) + QStringLiteral(" GB");
}

// A stall is asked about first, since a rate or time left would mislead while no data arrives.
// Adding 59 before the division rounds minutes up, so 61 seconds gives 120 / 60 = 2 min, while
// 5400 seconds falls in the hour branch and gives 1.5 hr.
QString speedAndTimeLeft(const provisioning::SpeedMeter &meter, std::int64_t nowUs)
{
    if (meter.stalled(nowUs))
        return QStringLiteral("waiting for data");
    const auto speed = meter.speed(nowUs);
    const auto left = meter.remainingSeconds(nowUs);
    if (!speed || !left)
        return QStringLiteral("estimating time left");
    const QString rate = *speed >= 1e6 ? QString::number(*speed / 1e6, 'f', 1) + QStringLiteral(" MB/s")
                                       : QString::number(*speed / 1e3, 'f', 0) + QStringLiteral(" KB/s");
    QString time;
    if (*left <= 59)
        time = QStringLiteral("less than a minute left");
    else if (*left > 3599)
        time = QStringLiteral("about %1 hr left").arg(double(*left) / 3600.0, 0, 'f', 1);
    else
        time = QStringLiteral("about %1 min left").arg((*left + 59) / 60);
    return rate + QStringLiteral(" · ") + time;
}

// Shows the installation's progress; on a terminal as one line drawn over itself.
class ProgressPrinter final
{
public:
    ProgressPrinter()
        : m_terminal(::isatty(STDOUT_FILENO) == 1)
    {
        m_clock.start();
    }

    void report(const QString &status, qint64 received, qint64 total)
    {
        const std::int64_t now = m_clock.nsecsElapsed() / 1000;
        // Must be compared before m_status is overwritten, or a change of phase would go unseen.
        const bool newPhase = status != m_status;
        m_status = status;
        m_received = received;
        m_total = total;
        m_meter.update(status, received, total, now);
        if (m_terminal) {
            draw(now);
            return;
        }
        // Plain output is thinned out: a line appears for a new phase, once five seconds have
        // passed, or when the last byte is in.
        if (newPhase || now - m_lastLineUs >= kPlainLineEveryUs || (total > 0 && received == total)) {
            m_lastLineUs = now;
            writeText(stdout, line(now) + QLatin1Char('\n'));
        }
    }

    void tick()
    {
        if (!m_status.isEmpty())
            report(m_status, m_received, m_total);
    }

    void end()
    {
        // Leaves the redrawn line so that following text starts on its own; clearing m_drawn makes
        // a second call print nothing.
        if (m_terminal && m_drawn)
            writeText(stdout, QStringLiteral("\n"));
        m_drawn = false;
    }

private:
    QString line(std::int64_t now) const
    {
        QString text = m_status;
        // Byte counts are shown for a status that starts with "Downloading", so the installer's
        // wording matters here; a total of 0 must stay out of the division. 1.5e9 of 6e9 bytes
        // reads "1.50 / 6.00 GB (25.0%)".
        if (m_total > 0 && m_status.startsWith(QLatin1String("Downloading"))) {
            const double share = double(m_received) / double(m_total);
            text += QStringLiteral("  ") + QString::number(double(m_received) / 1e9, 'f', 2)
                + QStringLiteral(" / ") + QString::number(double(m_total) / 1e9, 'f', 2)
                + QStringLiteral(" GB (") + QString::number(share * 100.0, 'f', 1)
                + QStringLiteral("%)  ") + speedAndTimeLeft(m_meter, now);
        }
        return text;
    }

    void draw(std::int64_t now)
    {
        QString bar;
        if (m_total > 0 && m_status.startsWith(QLatin1String("Downloading"))) {
            // Truncation keeps the last cell open until the total is reached: 25% fills 6 of 24
            // cells, 99% fills 23.
            const int filled = int(double(m_received) / double(m_total) * kBarWidth);
            bar = QLatin1Char('[') + QString(filled, QLatin1Char('#'))
                + QString(kBarWidth - filled, QLatin1Char('.')) + QStringLiteral("] ");
        }
        // Clear to the end of the line: the previous text may have been longer.
        writeText(stdout, QStringLiteral("\r") + bar + line(now) + QStringLiteral("\x1b[K"));
        m_drawn = true;
    }

    bool m_terminal = false;
    bool m_drawn = false;
    QElapsedTimer m_clock;
    provisioning::SpeedMeter m_meter;
    QString m_status;
    qint64 m_received = 0;
    qint64 m_total = 0;
    // Lies one interval in the past, so the time test in report() passes even at time 0: 0 +
    // 5,000,000 >= 5,000,000.
    std::int64_t m_lastLineUs = -kPlainLineEveryUs;
};

} // namespace

core::AppConfig withStoredModels(core::AppConfig config)
{
    const provisioning::ModelStorage storage;
    return provisioning::withManagedModelPaths(std::move(config), storage);
}

QCoro::Task<QString> readinessReport(core::DataFolder folder, core::AppConfig config)
{
    // Looking changes nothing: no adoption (which may hash and move files), only the lanes the
    // window would run if the storage's files were adopted as they are.
    provisioning::ModelStorage storage;
    core::AppConfig running = provisioning::withManagedModelPaths(config, storage);
    // Outside the dev channel the configured lanes are replaced by one lane for each required key
    // found in the catalog. They share one port, as this config serves the installer's questions
    // and no lane is started from it here.
    if (storage.channel() != QLatin1String("dev")) {
        running.lanes.clear();
        for (const QString &key : storage.requiredKeys()) {
            const auto entry = provisioning::findEntry(storage.catalog(), key);
            if (entry)
                running.lanes.append({key, core::EngineSpec::llamaServer(storage.entryFile(*entry),
                                                                         core::kDefaultLanePort),
                                      std::nullopt});
        }
    }
    const provisioning::RuntimeInstaller installer(
        storage, folder.root(), provisioning::provisionedConfig(running, storage));
    const bool needed = co_await installer.needsSetup();
    if (!needed)
        co_return QStringLiteral("Setup: ready\n");
    const auto missing = co_await installer.estimateMissing();
    co_return QStringLiteral("Setup: needed; about %1 to download (models %2 bytes, runtime %3 bytes). "
                             "Run 'velkarion-cli setup'.\n")
        .arg(sizeText(missing.modelBytes + missing.runtimeBytes))
        .arg(missing.modelBytes)
        .arg(missing.runtimeBytes);
}

QCoro::Task<int> runSetup(core::DataFolder folder, core::AppConfig config)
{
    provisioning::ModelStorage storage;
    // Declared before the watcher, as is the flag, because the watcher's handler holds references
    // to both and locals are destroyed in reverse order.
    auto downloader = std::make_unique<provisioning::ModelDownloader>();
    bool interrupted = false;
    core::TerminationWatcher termination;
    QObject::connect(&termination, &core::TerminationWatcher::terminationRequested, &termination,
                     [&downloader, &interrupted] {
                         interrupted = true;
                         downloader->cancel();
                     });

    ProgressPrinter printer;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&printer] { printer.tick(); });
    ticker.start(1000);

    // Kept for later instead of handled in the catch block, so that the progress line is ended
    // before any message is printed.
    std::exception_ptr failure;
    try {
        const core::AppConfig running
            = co_await provisioning::adoptForChannel(storage, config, folder.root());
        provisioning::RuntimeInstaller installer(
            storage, folder.root(), provisioning::provisionedConfig(running, storage));
        const bool needed = co_await installer.needsSetup();
        if (!needed) {
            writeText(stdout, QStringLiteral("Everything is installed.\n"));
            co_return 0;
        }
        const auto missing = co_await installer.estimateMissing();
        writeText(stdout, QStringLiteral("Downloading about %1.\n")
                              .arg(sizeText(missing.modelBytes + missing.runtimeBytes)));
        const provisioning::ProgressFunction progress
            = [&printer](const QString &status, qint64 received, qint64 total) {
                  printer.report(status, received, total);
              };
        co_await installer.install(*downloader, progress);
    } catch (...) {
        failure = std::current_exception();
    }
    ticker.stop();
    printer.end();
    // Tested before the failure, because an exception that follows the cancelling would otherwise
    // be printed as an error. 130 is the shell convention for Ctrl+C, 128 + 2.
    if (interrupted) {
        writeText(stderr, QStringLiteral("Paused. Run 'velkarion-cli setup' again to resume.\n"));
        co_return 130;
    }
    if (failure) {
        writeText(stderr, core::errorText(failure) + QLatin1Char('\n'));
        co_return 1;
    }
    writeText(stdout, QStringLiteral("Setup complete.\n"));
    co_return 0;
}

} // namespace velkarion::cli
