#include "pipeline/target_conversion.h"

#include "pipeline/ecma_regex.h"

namespace velkarion::pipeline {

namespace {

QString replaceAll(const QString &text, const char16_t *source, const QString &replacement)
{
    return EcmaRegex::cached(QString::fromUtf16(source), EcmaRegex::Multiline)
        .replace(text, replacement);
}

} // namespace

QString convertForTarget(const QString &text, const RenderFormat &renderFormat, OutputTarget target)
{
    const bool markdown = renderFormat == kMarkdownFormat;
    const bool slackTarget = target == OutputTarget::Slack || target == OutputTarget::Dm;
    if (markdown && !slackTarget)
        return text;
    const bool slack = markdown;

    // The order matters: bold before single-asterisk emphasis, emphasis before list markers.
    QString out = text;
    out = replaceAll(
        out, u"\\*\\*(.+?)\\*\\*", slack ? QStringLiteral("*$1*") : QStringLiteral("$1"));
    out = replaceAll(out, u"__(.+?)__", slack ? QStringLiteral("*$1*") : QStringLiteral("$1"));
    if (!slack) {
        out = replaceAll(
            out, u"(?<![\\w*])\\*(?!\\s)(.+?)(?<!\\s)\\*(?![\\w*])", QStringLiteral("$1"));
        out = replaceAll(out, u"(?<![\\w_])_(?!\\s)(.+?)(?<!\\s)_(?![\\w_])", QStringLiteral("$1"));
        out = replaceAll(out, u"`([^`]+)`", QStringLiteral("$1"));
    }
    out = replaceAll(out, u"~~(.+?)~~", slack ? QStringLiteral("~$1~") : QStringLiteral("$1"));
    out = replaceAll(
        out, u"^#{1,6}\\s+(.+)$", slack ? QStringLiteral("*$1*") : QStringLiteral("$1"));
    out = replaceAll(out, u"\\[([^\\]]+)\\]\\(([^)]+)\\)",
        slack ? QStringLiteral("<$2|$1>") : QStringLiteral("$1 ($2)"));
    if (slack)
        out = replaceAll(out, u"^(\\s*)[-*+]\\s+", QString::fromUtf16(u"$1\u2022 "));
    else
        out = replaceAll(out, u"^(\\s*)[*+]\\s+", QStringLiteral("$1- "));
    return out;
}

} // namespace velkarion::pipeline
