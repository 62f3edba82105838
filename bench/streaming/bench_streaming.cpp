// Each case runs in a child process of its own so that its peak RSS is its own. With no
// arguments the program runs every case and prints a table; `bench-streaming <case> <pieces>`
// runs one (`bench-streaming <case> <pieces> delivery`: the delivery alone) and prints "wall_ms
// cpu_ms peak_kib longest_turn_ms longest_turn_after_resize_ms";
// `bench-streaming quit` measures how long a termination request takes to end a run streaming a
// 10 MB single line.

#include "core/app_config.h"
#include "core/data_folder.h"
#include "core/termination_watcher.h"
#include "pipeline/rating_report.h"
#include "pipeline/workspace_controller.h"
#include "ui/result_card.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QLayout>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <QCoroTimer>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

using namespace velkarion;

namespace {

// An answer of `pieces` equal pieces: short words with a line break every 16 pieces, or one
// line of about 1 MB.
QStringList answerPieces(const QString &kind, int pieces, int split)
{
    QString whole;
    if (kind == QLatin1String("lines")) {
        for (int i = 0; i < pieces; ++i)
            whole += i % 16 == 15 ? QStringLiteral("word.\n") : QStringLiteral("word ");
    } else {
        const QString chunk = QStringLiteral("A single line that goes on and on without a break, ");
        const qsizetype size = kind == QLatin1String("single-line-10mb") ? 10 << 20 : 1 << 20;
        while (whole.size() < size)
            whole += chunk;
    }
    QStringList out;
    const qsizetype size = (whole.size() + split - 1) / split;
    for (qsizetype at = 0; at < whole.size(); at += size)
        out << whole.mid(at, size);
    return out;
}

// Pieces come as a server sends them: each in a turn of the event loop of its own. One timer
// serves them all, so that the harness adds little to each turn.
QCoro::Task<engines::GenerationResult> streamPieces(const QStringList *pieces,
    engines::TextCallback onText)
{
    engines::GenerationResult result;
    QTimer turn;
    QTimer done;
    done.setSingleShot(true);
    qsizetype next = 0;
    QObject::connect(&turn, &QTimer::timeout, [&] {
        onText(pieces->at(next));
        result.text += pieces->at(next);
        if (++next == pieces->size()) {
            turn.stop();
            done.start(0);
        }
    });
    done.start(std::chrono::hours(1));
    turn.start(0);
    co_await done;
    result.finishReason = QStringLiteral("stop");
    co_return result;
}

struct Usage
{
    double cpuMs = 0;
    long peakKib = 0;
};

Usage usage()
{
    rusage self {};
    getrusage(RUSAGE_SELF, &self);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return { ms(self.ru_utime) + ms(self.ru_stime), self.ru_maxrss };
}

// The delivery alone: the same pieces, each in a turn of its own, and nothing done with them. What
// streaming costs beyond this and beyond the one-piece case is the controller's and the card's.
int runDelivery(const QString &kind, int split)
{
    const QStringList pieces = answerPieces(kind, 16000, split);
    qsizetype received = 0;
    const Usage before = usage();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    auto task = streamPieces(&pieces, [&](const QString &piece) { received += piece.size(); });
    task.then([&](const engines::GenerationResult &) { loop.quit(); });
    loop.exec();
    const qint64 wallMs = wall.elapsed();
    const Usage after = usage();
    std::printf("%lld %.0f %ld 0 0\n", static_cast<long long>(wallMs), after.cpuMs - before.cpuMs,
        after.peakKib);
    return received > 0 ? 0 : 1;
}

int runCase(const QString &kind, int split)
{
    const QStringList pieces = answerPieces(kind, 16000, split);
    QTemporaryDir dir;
    core::AppConfig config;
    config.machineId = QStringLiteral("bench");
    config.lanes.append({ QStringLiteral("tag"),
        core::EngineSpec::llamaServer(QStringLiteral("/models/m.gguf"), 58990), {} });
    pipeline::NullEventSink sink;
    const auto engineFor = [&pieces](const core::Lane &) -> engines::LaneEngine {
        return [&pieces](engines::ChatPrompt, engines::CancelToken, engines::TextCallback onText) {
            return streamPieces(&pieces, std::move(onText));
        };
    };
    pipeline::WorkspaceController controller(config, core::DataFolder::openAt(dir.path()), {},
        engineFor, sink);

    QWidget window;
    window.resize(760, 600);
    ui::ResultCard *card = nullptr;
    QObject::connect(&controller, &pipeline::WorkspaceController::changed, [&] {
        if (!card && !controller.laneResults().isEmpty()) {
            card = new ui::ResultCard(controller.laneResults().first().laneId, &window);
            card->resize(740, 400);
            card->show();
            // Its field at its width before any text comes, as in the window, where the card is
            // laid out well before the first showing.
            card->layout()->activate();
        }
    });
    QEventLoop loop;
    // `quit` measures how soon a polite termination request ends the run, as the window quits.
    core::TerminationWatcher termination;
    QObject::connect(&termination, &core::TerminationWatcher::terminationRequested, &loop, [&] {
        std::printf("quit\n");
        std::fflush(stdout);
        std::_Exit(0);
    });
    QObject::connect(&controller, &pipeline::WorkspaceController::laneChanged,
        [&](const QString &laneId) {
            const pipeline::LaneResult *lane = controller.laneResult(laneId);
            if (!card || !lane)
                return;
            card->display(*lane, false, false);
            if (lane->done)
                loop.quit();
        });
    window.show();

    // The longest time the event loop was kept from a 10 ms tick: how long the window could not
    // react to input or to a termination request.
    QElapsedTimer sinceTick;
    qint64 longestTurn = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestTurn = std::max(longestTurn, sinceTick.restart() - 10);
    });
    sinceTick.start();
    ticker.start(10);

    const Usage before = usage();
    QElapsedTimer wall;
    wall.start();
    controller.setInput(QStringLiteral("Make this better"));
    controller.run();
    loop.exec();
    // A long text is shown and laid out a part per turn after the lane ends.
    while (card && card->settling())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 wallMs = wall.elapsed();
    const Usage after = usage();
    // A long turn at the end has no tick after it to measure it.
    const auto lastTurn = [&] { longestTurn = std::max(longestTurn, sinceTick.elapsed() - 10); };
    lastTurn();
    const qint64 runTurn = longestTurn;
    if (!card || card->shownText() != controller.laneResults().first().shownText)
        return 1;
    // Then the window made narrower: the text is laid out again at the new width.
    longestTurn = 0;
    sinceTick.restart();
    card->resize(600, 400);
    QCoreApplication::processEvents();
    while (card->settling())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    lastTurn();
    std::printf("%lld %.0f %ld %lld %lld\n", static_cast<long long>(wallMs),
        after.cpuMs - before.cpuMs, after.peakKib, static_cast<long long>(runTurn),
        static_cast<long long>(longestTurn));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[3]) == "delivery")
        return runDelivery(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]).toInt());
    if (argc == 3)
        return runCase(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]).toInt());

    if (argc == 2 && QByteArray(argv[1]) == "quit") {
        // A 10 MB single-line answer, streamed; a termination request at several moments.
        std::printf("%-28s %18s\n", "termination after ms", "until exit ms");
        for (const int after : { 200, 1000, 3000, 6000, 7500 }) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("single-line-10mb"), QStringLiteral("16000") });
            child.waitForStarted(-1);
            QThread::msleep(after);
            QElapsedTimer exiting;
            exiting.start();
            child.terminate();
            child.waitForFinished(-1);
            std::printf("%-28d %18lld\n", after, static_cast<long long>(exiting.elapsed()));
        }
        return 0;
    }
    std::printf("%-36s %10s %10s %12s %14s %14s\n", "case", "wall ms", "cpu ms", "peak KiB",
        "longest turn", "after resize");
    constexpr int kRuns = 5;
    // CPU ms and peak KiB of each case and piece count; 0 where a case failed.
    QHash<QString, std::pair<double, double>> measured;
    for (const char *kind : { "lines", "single-line", "lines delivery", "single-line delivery" }) {
        for (const int split : { 1, 16000 }) {
            QStringList arguments = QString::fromLatin1(kind).split(QLatin1Char(' '));
            arguments.insert(1, QString::number(split));
            const QString name = QStringLiteral("%1, %2 piece(s)").arg(QLatin1String(kind)).arg(split);
            // Several runs, each column's median shown: on a shared machine the same layout may
            // take a third longer in one run than in the next.
            std::array<std::vector<double>, 5> columns;
            std::optional<QByteArray> failure;
            for (int run = 0; run < kRuns; ++run) {
                QProcess child;
                child.start(QCoreApplication::applicationFilePath(), arguments);
                child.waitForFinished(-1);
                const QStringList f = QString::fromLocal8Bit(child.readAllStandardOutput())
                                          .trimmed()
                                          .split(QLatin1Char(' '));
                if (child.exitCode() != 0 || f.size() != 5) {
                    failure = child.readAllStandardError();
                    break;
                }
                for (std::size_t i = 0; i < columns.size(); ++i)
                    columns[i].push_back(f[int(i)].toDouble());
            }
            if (failure) {
                std::printf("%-36s failed: %s\n", qPrintable(name), failure->constData());
                continue;
            }
            std::array<double, 5> median {};
            for (std::size_t i = 0; i < columns.size(); ++i) {
                std::sort(columns[i].begin(), columns[i].end());
                median[i] = columns[i][columns[i].size() / 2];
            }
            measured.insert(QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(split),
                { median[1], median[2] });
            std::printf("%-36s %10.0f %10.0f %12.0f %14.0f %14.0f\n", qPrintable(name), median[0],
                median[1], median[2], median[3], median[4]);
        }
    }
    // Streamed against one piece. The 16 000 turns of the event loop that bring the pieces cost
    // the same whatever receives them; less them, what remains is the controller's and the card's.
    std::printf("\n%-36s %10s %14s %12s\n", "16 000 pieces / 1 piece", "cpu", "cpu less turns",
        "peak RSS");
    for (const char *kind : { "lines", "single-line" }) {
        const QString k = QLatin1String(kind);
        const auto one = measured.value(k + QStringLiteral(" 1"));
        const auto many = measured.value(k + QStringLiteral(" 16000"));
        const double turns = measured.value(k + QStringLiteral(" delivery 16000")).first;
        if (one.first <= 0 || many.first <= 0)
            continue;
        std::printf("%-36s %9.2fx %13.2fx %11.2fx\n", kind, many.first / one.first,
            (many.first - turns) / one.first, many.second / one.second);
    }
    return 0;
}
