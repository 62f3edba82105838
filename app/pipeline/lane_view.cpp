/*
 * Answers a lane view's questions from lane results and configuration handed in by the caller;
 * nothing is kept between calls. One usability test (done, no error, not refused) decides which
 * lanes can be compared, exported or picked first. The language and naming helpers stand apart
 * from it and work on plain values.
 */
#include "pipeline/lane_view.h"

#include "pipeline/rating_report.h"
#include "pipeline/target_conversion.h"
#include "pipeline/workspace_controller.h"

#include <QCoreApplication>

#include <algorithm>

namespace velkarion::pipeline {

bool laneUsable(const LaneResult &lane)
{
    return lane.done && !lane.result.error && !lane.result.refused;
}

bool allLanesSame(const QList<LaneResult> &lanes)
{
    if (lanes.size() < 2)
        return false;
    // The first lane is compared with itself, so its own usability is what counts there. The size
    // check above keeps first() valid.
    return std::all_of(lanes.cbegin(), lanes.cend(), [&](const LaneResult &lane) {
        return laneUsable(lane) && lane.shownText == lanes.first().shownText;
    });
}

QString toggledRating(const QString &current, const QString &clicked)
{
    return current == clicked ? QString::fromLatin1(kRatingNone) : clicked;
}

QString selectedLane(const QList<LaneResult> &lanes, const QString &preferred)
{
    const auto find = [&lanes](const QString &id) {
        return std::find_if(lanes.cbegin(), lanes.cend(),
            [&id](const LaneResult &lane) { return lane.laneId == id; });
    };
    const auto chosen = find(preferred);
    if (chosen != lanes.cend() && laneUsable(*chosen))
        return preferred;
    const auto usable = std::find_if(lanes.cbegin(), lanes.cend(), laneUsable);
    if (usable != lanes.cend())
        return usable->laneId;
    // No lane is usable here, so a preferred lane that exists keeps the selection while results
    // are still coming in.
    if (chosen != lanes.cend())
        return preferred;
    return lanes.isEmpty() ? QString() : lanes.first().laneId;
}

LanguageRemoval removeLanguage(const QStringList &chosen, const QString &current, const QString &code)
{
    const QString english = QStringLiteral("en");
    if (code == english)
        return { chosen, current };
    QStringList rest = chosen;
    rest.removeAll(code);
    return { rest, current == code ? english : current };
}

std::optional<QString> textForTarget(
    const LaneResult &lane, const RenderFormat &renderFormat, OutputTarget target)
{
    if (!laneUsable(lane))
        return std::nullopt;
    return convertForTarget(lane.shownText, renderFormat, target);
}

QString laneDisplayName(const core::AppConfig &config, qsizetype index)
{
    // This test also guards the at() below. A blind or out-of-range index is shown 1-based: index
    // 0 gives "Model 1".
    if (config.blind || index < 0 || index >= config.lanes.size())
        return QCoreApplication::translate("velkarion::pipeline::LaneView", "Model")
            + QLatin1Char(' ') + QString::number(index + 1);
    return config.lanes.at(index).modelTag;
}

} // namespace velkarion::pipeline
