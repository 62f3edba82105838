// One process of the outbox fault soak: stores a feedback event per "go" line read from stdin
// and lets the outbox upload; prints what it stored. The soak kills it between cycles.
#include "feedback/event_outbox.h"
#include "feedback/feedback_timings.h"
#include "provisioning/tls_trust.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>
#include <string>

using namespace velkarion;
using namespace std::chrono_literals;

namespace {

void say(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QCoro::Task<void> settle(feedback::EventOutbox &outbox)
{
    if (outbox.uploading())
        co_await qCoro(&outbox, &feedback::EventOutbox::passEnded, 60s);
}

QCoro::Task<void> cycle(feedback::EventOutbox &outbox, int n)
{
    const QString id = feedback::EventOutbox::newUlid();
    core::Json payload = core::Json::object();
    payload["text"] = "soak " + std::to_string(n);
    const QString kind = QStringLiteral("feedback");
    const std::optional<QString> noSource;
    const bool stored = co_await outbox.enqueue(kind, id, payload, noSource);
    say(stored ? QStringLiteral("stored ") + id : QStringLiteral("full"));
    co_await settle(outbox);
    say(QStringLiteral("idle"));
}

QCoro::Task<void> drain(feedback::EventOutbox &outbox)
{
    while (!outbox.queuedIds().empty()) {
        outbox.flush();
        co_await settle(outbox);
    }
    say(QStringLiteral("empty"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    provisioning::trustCertificatesFromEnvironment();
    // Retries come only from the soak's own cycles, so a kill never lands on a post.
    feedback::feedbackTimings().post = 4000ms;
    feedback::feedbackTimings().retryBase = 1h;
    core::AppConfig config;
    feedback::IngestEndpoint endpoint{QUrl(QString::fromLocal8Bit(argv[2])), QStringLiteral("soak-token")};
    feedback::EventOutbox outbox(QString::fromLocal8Bit(argv[1]), config, endpoint);
    outbox.load();

    int n = 0;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        if (line == "go")
            cycle(outbox, ++n);
        else if (line == "drain")
            drain(outbox);
    });
    [&]() -> QCoro::Task<void> {
        co_await settle(outbox);
        say(QStringLiteral("ready"));
    }();
    return app.exec();
}
