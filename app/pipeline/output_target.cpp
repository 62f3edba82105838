/*
 * Maps output targets to their string keys and back, and answers two questions that depend on the
 * target. targetKey holds the spelling of the keys; parseTarget and renderFormatFor both go
 * through it, so parsing and configuration lookup agree on it.
 */
#include "pipeline/output_target.h"

#include "core/app_config.h"

namespace velkarion::pipeline {

const QList<OutputTarget> &outputTargets()
{
    // Repeats the order of the enum, so a target's position equals its enumerator value: Slack is
    // 0, Speaking is 5.
    static const QList<OutputTarget> targets { OutputTarget::Slack, OutputTarget::Dm,
        OutputTarget::Email, OutputTarget::PrComment, OutputTarget::Plain, OutputTarget::Speaking };
    return targets;
}

QString targetKey(OutputTarget target)
{
    switch (target) {
    case OutputTarget::Slack:
        return QStringLiteral("slack");
    case OutputTarget::Dm:
        return QStringLiteral("dm");
    case OutputTarget::Email:
        return QStringLiteral("email");
    case OutputTarget::PrComment:
        return QStringLiteral("pr_comment");
    case OutputTarget::Plain:
        return QStringLiteral("plain");
    case OutputTarget::Speaking:
        return QStringLiteral("speaking");
    }
    // Reached only by a value that matches no enumerator.
    return QStringLiteral("plain");
}

OutputTarget parseTarget(const std::optional<QString> &key)
{
    // The comparison is exact: "email" gives Email, while "Email" falls through to Plain.
    if (key)
        for (OutputTarget target : outputTargets())
            if (targetKey(target) == *key)
                return target;
    return OutputTarget::Plain;
}

RenderFormat renderFormatFor(OutputTarget target, const core::AppConfig &config)
{
    return core::lookup(config.defaultFormat, targetKey(target)).value_or(kTextFormat);
}

bool isEmailKorean(const OutputLanguage &language, const ToneKey &tone, OutputTarget target)
{
    return language.code == QLatin1String("ko") && target == OutputTarget::Email
        && (tone == QLatin1String("natural_korean") || tone == QLatin1String("korean_polite"));
}

} // namespace velkarion::pipeline
