#pragma once

#include "core/app_log.h"
#include "core/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace velkarion::feedback {

class EventOutbox;

// Why a rating payload cannot travel as it is (more rated lanes, or a longer model tag or prompt
// version, than the event format takes); none when it fits.
std::optional<QString> ratingPayloadProblem(const core::Json &payload);

// Hands one request's ratings to the outbox as a rating event named by the request id. A report
// the outbox does not store (it does not fit the format, its source application is excluded, the
// queue is full, a write failed) is neither cut to fit nor dropped silently: the application log
// gets an entry "rating-not-stored" with the request id and the reason. True when stored.
QCoro::Task<bool> reportRating(EventOutbox &outbox, const core::AppLog &log, QString requestId,
                               core::Json payload, QString sourceApp);

} // namespace velkarion::feedback
