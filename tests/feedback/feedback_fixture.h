#pragma once

#include "ingest_server.h"
#include "test_support.h"

#include "core/app_config.h"
#include "feedback/event_outbox.h"
#include "feedback/feedback_timings.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velkarion::test {

// The authority every test server's certificate comes from; trusted through SSL_CERT_FILE.
const TestCertificates &trustedCertificates();

// A data folder, a running configuration, an ingest server and an outbox posting to it, with
// the timings back to their defaults after each test.
class OutboxTest : public ::testing::Test
{
protected:
    void SetUp() override { saved = feedback::feedbackTimings(); }
    void TearDown() override
    {
        outbox.reset();
        feedback::feedbackTimings() = saved;
    }

    feedback::EventOutbox &makeOutbox()
    {
        feedback::IngestEndpoint endpoint{QUrl(server.eventsUrl()), token};
        outbox = std::make_unique<feedback::EventOutbox>(folder.path(), config, endpoint);
        return *outbox;
    }
    QString queuePath(const QString &name = QString()) const
    {
        const QString queue = QDir(folder.path()).filePath(QStringLiteral("feedback-queue"));
        return name.isEmpty() ? queue : QDir(queue).filePath(name);
    }
    QStringList queueFiles() const
    {
        return QDir(queuePath()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    static inline const QString token = QStringLiteral("tok_3f9Q-aZ81xLmN0pQrStUvWxYz_0123456789AbCd");
    feedback::FeedbackTimings saved;
    QTemporaryDir folder;
    core::AppConfig config;
    IngestServer server{trustedCertificates()};
    std::unique_ptr<feedback::EventOutbox> outbox;
};

} // namespace velkarion::test
