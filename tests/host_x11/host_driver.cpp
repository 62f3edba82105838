// The real desktop host of the application in a process of its own, for the desktop tests: a
// window, the X11 desktop integration, and the channel as lines on standard input and output.
//
//   in:  call METHOD JSON        out: reply KIND JSON-or-code     out: app METHOD JSON
//   in:  dialog                  out: dialog WINDOW-ID  (a dialog of the window, shown and raised)
//   in:  maximize                out: maximize
//   out: ready WINDOW-ID  (after start)
//
// With --background the window comes up without taking the focus from the active window.

#include "desktop_integration.h"
#include "desktop_platform.h"

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLineEdit>
#include <QPointer>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

using namespace velkarion::host;

namespace {

void say(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString json(const QVariant &value)
{
    const QJsonDocument document = QJsonDocument(QJsonArray { QJsonValue::fromVariant(value) });
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Velkarion"));
    window.resize(300, 200);
    if (app.arguments().contains(QStringLiteral("--background")))
        window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.show();

    HostTimings timings;
    DesktopIntegration integration(window, makeDesktopPlatform(window), timings);
    integration.setApplicationReceiver([](const QString &method, const QVariantMap &argument) {
        say(QStringLiteral("app ") + method + QLatin1Char(' ') + json(argument));
    });
    QObject::connect(&integration, &DesktopIntegration::quitRequested, &app, &QCoreApplication::quit);

    QSocketNotifier notifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char buffer[65536];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (got <= 0) {
            app.quit();
            return;
        }
        static QByteArray pending;
        pending.append(buffer, got);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            const QList<QByteArray> words = line.split(' ');
            if (line == "dialog") {
                // As the settings screen opens: a new dialog of the main window with a field.
                static QPointer<QDialog> dialog;
                delete dialog;
                dialog = new QDialog(&window);
                dialog->setWindowTitle(QStringLiteral("Settings"));
                auto *layout = new QVBoxLayout(dialog);
                layout->addWidget(new QLineEdit(QStringLiteral("a setting"), dialog));
                dialog->resize(200, 100);
                dialog->show();
                dialog->raise();
                dialog->activateWindow();
                say(QStringLiteral("dialog %1").arg(dialog->winId()));
                continue;
            }
            if (line == "maximize") {
                window.showMaximized();
                say(QStringLiteral("maximize"));
                continue;
            }
            if (words.value(0) != "call")
                continue;
            const QString method = QString::fromUtf8(words.value(1));
            const QByteArray body = line.mid(words.value(0).size() + words.value(1).size() + 2);
            // The argument is the only element of a JSON array, so a bare value works too.
            const QVariant argument = body.isEmpty()
                ? QVariant()
                : QJsonDocument::fromJson(body).array().first().toVariant();
            integration.handleCall(method, argument, [method](const HostReply &reply) {
                switch (reply.kind) {
                case HostReply::Kind::Success:
                    say(QStringLiteral("reply ") + method + QStringLiteral(" ok ") + json(reply.value));
                    break;
                case HostReply::Kind::Error:
                    say(QStringLiteral("reply ") + method + QStringLiteral(" error ") + reply.code);
                    break;
                case HostReply::Kind::NotImplemented:
                    say(QStringLiteral("reply ") + method + QStringLiteral(" none"));
                    break;
                }
            });
        }
    });
    say(QStringLiteral("ready %1").arg(window.winId()));
    return app.exec();
}
