#pragma once

#include "pipeline/rating_report.h"

#include <QList>
#include <QString>

namespace velkarion::test {

// Keeps every rating event it is sent, in order.
class RecordingSink final : public pipeline::EventSink
{
public:
    struct Event
    {
        QString id;
        core::Json payload;
        QString sourceApp;
    };
    void sendRating(const QString &id, const core::Json &payload, const QString &sourceApp) override
    {
        events.append(Event { id, payload, sourceApp });
    }
    QList<Event> events;
};

} // namespace velkarion::test
