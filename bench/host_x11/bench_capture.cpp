// Times the real X11 host against a Qt window with ROWS labels before its text field, on a private
// desktop: from the shortcut's key press (XTEST) to the capture the host delivers, from a paste
// call to its answer, and quitting while a capture waits on an application that does not answer.
// The target forces nothing on: it is exposed by the host's switch of the desktop's accessibility.
//
// Usage: bench-capture TEXT-TARGET HOST-DRIVER [ROWS=10000] [TRIALS=15]

#include "desktop_tools.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velkarion::e2e;

namespace velkarion::e2e {
namespace {
DesktopSession *g_desktop = nullptr;
}
DesktopSession &desktop() { return *g_desktop; }
} // namespace velkarion::e2e

namespace {

struct Figures
{
    const char *what;
    std::vector<double> ms;
    int failed = 0;

    void print() const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        if (sorted.empty()) {
            std::printf("%-44s  no successful trial (%d failed)\n", what, failed);
            return;
        }
        std::printf("%-44s  median %7.1f ms  min %7.1f  max %7.1f  (%zu trials, %d failed)\n", what,
                    sorted[sorted.size() / 2], sorted.front(), sorted.back(), sorted.size(), failed);
    }
};

bool startHost(HostDriver &host, const QString &driver, const QStringList &arguments = {})
{
    QString error;
    if (!host.startHost(driver, error, arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    return eventually([] { return listensToFocusChanges(); });
}

bool prepare(TextTarget &target, Keyboard &keyboard)
{
    return target.prepare(keyboard, QStringLiteral("line"), QStringLiteral("hello big world"), 6, 9);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TEXT-TARGET HOST-DRIVER [ROWS] [TRIALS]\n", argv[0]);
        return 2;
    }
    DesktopSession session;
    g_desktop = &session;
    if (!session.start()) {
        std::fprintf(stderr, "no private desktop: %s\n", qPrintable(session.error()));
        return 1;
    }
    QCoreApplication app(argc, argv);
    const QString targetProgram = QString::fromLocal8Bit(argv[1]);
    const QString driver = QString::fromLocal8Bit(argv[2]);
    const QString rows = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("10000");
    const int trials = argc > 4 ? std::atoi(argv[4]) : 15;

    WindowManager wm;
    if (!wm.start()) {
        std::fprintf(stderr, "openbox did not start\n");
        return 1;
    }
    Keyboard keyboard;
    Figures capture { "shortcut press -> capture delivered" };
    Figures paste { "paste call -> pasted" };
    Figures quit { "quit during a capture of a hung app" };
    {
        HostDriver host;
        if (!startHost(host, driver))
            return 1;
        TextTarget target;
        QString error;
        QElapsedTimer clock;
        clock.start();
        if (!target.start(targetProgram, error, { QStringLiteral("--plain"), QStringLiteral("--rows"), rows })) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("target with %s rows up in %lld ms\n", qPrintable(rows), clock.elapsed());
        for (int i = 0; i < trials; ++i) {
            if (!prepare(target, keyboard)) {
                ++capture.failed;
                continue;
            }
            clock.restart();
            keyboard.shortcut();
            const auto [method, argument] = host.nextCall();
            const double took = clock.nsecsElapsed() / 1e6;
            if (method != QStringLiteral("capture") || argument.value(QStringLiteral("text")).toString() != QStringLiteral("big")) {
                std::fprintf(stderr, "capture %d: %s %s\n", i, qPrintable(method), qPrintable(jsonLine(argument)));
                ++capture.failed;
                continue;
            }
            capture.ms.push_back(took);
            clock.restart();
            if (host.paste(QStringLiteral("large"), argument.value(QStringLiteral("token"))) == QStringLiteral("pasted"))
                paste.ms.push_back(clock.nsecsElapsed() / 1e6);
            else
                ++paste.failed;
        }
    }
    for (int i = 0; i < std::max(3, trials / 3); ++i) {
        HostDriver host;
        if (!startHost(host, driver))
            return 1;
        TextTarget target;
        QString error;
        if (!target.start(targetProgram, error, { QStringLiteral("--plain") }) || !prepare(target, keyboard)) {
            ++quit.failed;
            continue;
        }
        const std::optional<double> took = quitDuringHungCapture(host, target, keyboard);
        if (took && host.process().exitStatus() == QProcess::NormalExit)
            quit.ms.push_back(*took);
        else
            ++quit.failed;
    }
    // An application focused before the host started: nothing was heard from it, so the first
    // capture asks it (this toolkit cannot answer in one call) and searches its window.
    Figures first { "first capture, app focused before the host" };
    for (int i = 0; i < std::max(1, trials / 5); ++i) {
        TextTarget target;
        QString error;
        if (!target.start(targetProgram, error, { QStringLiteral("--plain"), QStringLiteral("--rows"), rows })
            || !prepare(target, keyboard)) {
            std::fprintf(stderr, "the target did not start: %s\n", qPrintable(error));
            ++first.failed;
            continue;
        }
        HostDriver host;
        if (!startHost(host, driver, { QStringLiteral("--background") }) || keyboard.activeWindow() != target.window) {
            std::fprintf(stderr, "the host took the focus from the target\n");
            ++first.failed;
            continue;
        }
        QElapsedTimer clock;
        clock.start();
        keyboard.shortcut();
        const auto [method, argument] = host.nextCall();
        if (method == QStringLiteral("capture") && argument.value(QStringLiteral("text")) == QStringLiteral("big"))
            first.ms.push_back(clock.nsecsElapsed() / 1e6);
        else {
            std::fprintf(stderr, "first capture after %.0f ms: %s %s\n", clock.nsecsElapsed() / 1e6,
                         qPrintable(method), qPrintable(jsonLine(argument)));
            ++first.failed;
        }
    }
    capture.print();
    paste.print();
    quit.print();
    first.print();
    return 0;
}
