/*
 * Checks a rating payload against the event limits and hands it to the outbox. Only a payload
 * without a problem reaches enqueue, and a refusal by either side ends in the same log entry and a
 * false result.
 */
#include "feedback/rating_events.h"

#include "feedback/event_outbox.h"
#include "feedback/logging.h"

namespace velkarion::feedback {

using core::Json;

namespace {

constexpr size_t kMaxRatedLanes = 16;
constexpr qsizetype kMaxText = 64;

} // namespace

std::optional<QString> ratingPayloadProblem(const Json &payload)
{
    if (!payload.is_object() || !payload.contains("ratings") || !payload["ratings"].is_array())
        return QStringLiteral("no ratings");
    const Json &ratings = payload["ratings"];
    // Exactly 16 lanes pass and 17 are refused; an empty array passes this check.
    if (ratings.size() > kMaxRatedLanes)
        return QStringLiteral("%1 rated lanes, at most %2 fit an event")
            .arg(ratings.size())
            .arg(kMaxRatedLanes);
    for (const Json &item : ratings) {
        for (const char *key : {"model_tag", "prompt_version"}) {
            // An item that is not an object, or a key without a string value, is passed over: only
            // the length is judged here.
            const std::optional<QString> text =
                item.is_object() && item.contains(key) ? core::stringValue(item[key]) : std::nullopt;
            // size() counts UTF-16 units, so a character outside the basic plane counts twice: 33
            // of them measure 66 and are refused.
            if (text && text->size() > kMaxText)
                return QStringLiteral("%1 \"%2\" has %3 characters, at most %4 fit an event")
                    .arg(QLatin1String(key), *text)
                    .arg(text->size())
                    .arg(kMaxText);
        }
    }
    return std::nullopt;
}

QCoro::Task<bool> reportRating(EventOutbox &outbox, const core::AppLog &log, QString requestId,
                               Json payload, QString sourceApp)
{
    const std::optional<QString> problem = ratingPayloadProblem(payload);
    bool stored = false;
    if (!problem) {
        const QString kind = QStringLiteral("rating");
        // Wrapped even when empty, because an empty source means typed input while nullopt would
        // mean that no source was given.
        const std::optional<QString> source = sourceApp;
        stored = co_await outbox.enqueue(kind, requestId, payload, source);
    }
    if (!stored) {
        const QString why = problem.value_or(outbox.ready() ? QStringLiteral("the event outbox refused it")
                                                            : QStringLiteral("the event outbox is not ready"));
        // The ratings themselves go with the entry, so what the user said is still on record.
        const QString detail = QStringLiteral("%1: %2; %3")
                                   .arg(requestId, why,
                                        QString::fromUtf8(core::encodeJsonCompact(payload)));
        log.write(QStringLiteral("rating-not-stored"), detail);
        qCWarning(lcFeedback) << "rating event" << requestId << "not stored:" << why;
    }
    co_return stored;
}

} // namespace velkarion::feedback
