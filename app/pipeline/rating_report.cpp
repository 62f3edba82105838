#include "pipeline/rating_report.h"

#include "core/app_config.h"

namespace velkarion::pipeline {

using core::Json;
using core::toStd;

// A pinned prompt version names a rewrite prompt; compose prompts always report what they ran.
QString reportedPromptVersion(const RatedLane &rated, const QString &recordedInput)
{
    if (rated.lane.promptVersion && rated.bundle.task == WritingTask::Rewrite)
        return *rated.lane.promptVersion;
    return recordedPromptVersion(rated.bundle, recordedInput);
}

std::optional<Json> ratingPayload(const EndedRequest &request, const QStringList &excludedApps)
{
    if (request.doNotLog || core::isExcludedApp(excludedApps, request.sourceApp))
        return std::nullopt;
    Json ratings = Json::array();
    for (const RatedLane &rated : request.lanes) {
        if (rated.rating != QLatin1String(kRatingUp) && rated.rating != QLatin1String(kRatingDown))
            continue;
        Json item = Json::object();
        item["rating"] = toStd(rated.rating);
        item["model_tag"] = toStd(rated.lane.modelTag);
        item["prompt_version"] = toStd(reportedPromptVersion(rated, request.recordedInput));
        ratings.push_back(std::move(item));
    }
    if (ratings.empty())
        return std::nullopt;
    Json payload = Json::object();
    payload["ratings"] = std::move(ratings);
    return payload;
}

bool reportRatings(EventSink &sink, const QString &requestId, const EndedRequest &request,
    const QStringList &excludedApps)
{
    const std::optional<Json> payload = ratingPayload(request, excludedApps);
    if (!payload)
        return false;
    sink.sendRating(requestId, *payload, request.sourceApp);
    return true;
}

} // namespace velkarion::pipeline
