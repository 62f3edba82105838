#pragma once

#include "core/app_config.h"
#include "pipeline/output_target.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velkarion::pipeline {

struct LaneResult;

// The rules a view of the lanes follows, whatever draws them.

// A finished result that may be copied, pasted, edited and rated.
bool laneUsable(const LaneResult &lane);

// Two or more lanes, every one usable, all showing the same text: rating one over the others
// would say nothing.
bool allLanesSame(const QList<LaneResult> &lanes);

// The rating after a thumb is clicked: the same thumb again takes the rating back.
QString toggledRating(const QString &current, const QString &clicked);

// The lane a view shows as selected: `preferred` while it is usable; otherwise the first usable
// lane; while none is usable, `preferred` if it exists, else the first lane. Empty without lanes.
QString selectedLane(const QList<LaneResult> &lanes, const QString &preferred);

// The chosen output languages after removing `code`, and the language in force afterwards:
// removing the one in force falls back to English, which itself cannot be removed.
struct LanguageRemoval
{
    QStringList chosen;
    QString language;
};
LanguageRemoval removeLanguage(const QStringList &chosen, const QString &current, const QString &code);

// A lane's result as copied or pasted for the target; nothing while the lane is not usable.
std::optional<QString> textForTarget(
    const LaneResult &lane, const RenderFormat &renderFormat, OutputTarget target);

// How views name the lane at `index` of `config`: its model tag, or a number when `blind`.
QString laneDisplayName(const core::AppConfig &config, qsizetype index);

} // namespace velkarion::pipeline
