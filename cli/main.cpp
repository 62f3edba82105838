/*
 * Turns the command line into one command run inside the Qt event loop, whose exit code becomes
 * the process status. Usage errors and help return before the loop starts; commands that work on
 * text get it from the argument or standard input, and it is checked before the command runs.
 */
#include "cli_options.h"
#include "cli_run.h"

#include "core/data_folder.h"
#include "core/version.h"
#include "provisioning/tls_trust.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

using namespace velkarion;

namespace {

void printError(const QString &text)
{
    std::fputs(qUtf8Printable(QStringLiteral("velkarion-cli: ") + text + QLatin1Char('\n')), stderr);
}

// The caller drops the returned task, so the parameters are taken by value: the coroutine's own
// copies stay alive while runCommand is suspended.
QCoro::Task<void> runAndQuit(cli::Options options, QString input)
{
    const int status = co_await cli::runCommand(std::move(options), std::move(input));
    QCoreApplication::exit(status);
}

} // namespace

int main(int argc, char *argv[])
{
    // The same data folder as the window's.
    core::DataFolder::settleLocation();

    QCoreApplication app(argc, argv);
    provisioning::trustCertificatesFromEnvironment();
    QCoreApplication::setApplicationName(QStringLiteral("Velkarion"));
    QCoreApplication::setApplicationVersion(QLatin1String(core::kAppVersion));

    cli::Options options;
    try {
        options = cli::parseOptions(app.arguments().mid(1));
    } catch (const cli::UsageError &error) {
        printError(error.message);
        std::fputs("Try 'velkarion-cli --help'.\n", stderr);
        return cli::kExitUsage;
    }
    if (options.command == cli::Command::Help) {
        std::fputs(qUtf8Printable(cli::helpText()), stdout);
        return cli::kExitSuccess;
    }

    QString input;
    if (options.command != cli::Command::Status && options.command != cli::Command::Setup
        && options.command != cli::Command::Records) {
        // A text argument takes precedence; without one, standard input is read to its end, so
        // someone typing at a terminal must close it before the command begins.
        if (options.text) {
            input = *options.text;
        } else {
            QFile in;
            if (!in.open(stdin, QIODevice::ReadOnly)) {
                printError(QStringLiteral("could not read standard input"));
                return cli::kExitUsage;
            }
            input = QString::fromUtf8(in.readAll());
        }
        const QString problem = cli::checkInput(options, input);
        if (!problem.isEmpty()) {
            printError(problem);
            return cli::kExitUsage;
        }
    }

    // Started from the event loop, so that even a run that ends at once reaches exit().
    QTimer::singleShot(0, &app, [options = std::move(options), input = std::move(input)] {
        runAndQuit(options, input);
    });
    return app.exec();
}
