#pragma once

#include "core/app_config.h"
#include "core/json.h"
#include "pipeline/prompt_builder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velkarion::pipeline {

// A lane result's rating, as set by the rating control.
inline constexpr char kRatingNone[] = "none";
inline constexpr char kRatingUp[] = "up";
inline constexpr char kRatingDown[] = "down";

// One lane of an ended request, as its ratings are reported.
struct RatedLane
{
    core::Lane lane;
    PromptBundle bundle;
    QString rating = QString::fromLatin1(kRatingNone);
};

// The prompt version a lane's rating is reported (and its record kept) under. `recordedInput` is
// the record's `input`.
QString reportedPromptVersion(const RatedLane &rated, const QString &recordedInput);

// What an ended request leaves for the ratings report. `lanes` are in display order;
// `recordedInput` is the record's `input`.
struct EndedRequest
{
    QList<RatedLane> lanes;
    QString recordedInput;
    QString sourceApp; // the capture's source application, empty when typed
    bool doNotLog = false;
};

// {"ratings": [{"rating", "model_tag", "prompt_version"}…]} for the lanes rated up or down, in
// display order; nothing when the user asked not to log, the source application is one of
// `excludedApps` (core::isExcludedApp) or no lane is rated.
std::optional<core::Json> ratingPayload(
    const EndedRequest &request, const QStringList &excludedApps);

// Where reported events go; the event outbox implements it. Called on the UI thread; must not
// block.
class EventSink
{
public:
    virtual ~EventSink() = default;
    // A rating event: `id` is the request's id, `sourceApp` the application its input came from.
    virtual void sendRating(const QString &id, const core::Json &payload, const QString &sourceApp)
        = 0;
};

// Drops every event: the sink to use while there is no outbox.
class NullEventSink final : public EventSink
{
public:
    void sendRating(const QString &, const core::Json &, const QString &) override { }
};

// Sends the request's rating payload to the sink when there is one; true when it was sent.
bool reportRatings(EventSink &sink, const QString &requestId, const EndedRequest &request,
    const QStringList &excludedApps);

} // namespace velkarion::pipeline
