#pragma once

#include "pipeline/languages.h"

#include <QString>

#include <optional>

namespace velkarion::core {
struct AppConfig;
}

namespace velkarion::pipeline {

// The kind of message a result is for; the order is the index order.
enum class OutputTarget { Slack, Dm, Email, PrComment, Plain, Speaking };

inline constexpr OutputTarget kDefaultTarget = OutputTarget::Plain;

// "md" or "text": whether results are rendered as Markdown.
using RenderFormat = QString;
inline const RenderFormat kMarkdownFormat = QStringLiteral("md");
inline const RenderFormat kTextFormat = QStringLiteral("text");
// The render format before any preference is read.
inline const RenderFormat kInitialRenderFormat = kMarkdownFormat;

const QList<OutputTarget> &outputTargets();
// "slack", "dm", "email", "pr_comment", "plain", "speaking".
QString targetKey(OutputTarget target);
// The target whose key equals `key`; plain for anything else, absence included.
OutputTarget parseTarget(const std::optional<QString> &key);

// The configured default_format entry for the target's key; "text" when there is none.
RenderFormat renderFormatFor(OutputTarget target, const core::AppConfig &config);

// True for Korean output to an e-mail in the tones natural_korean or korean_polite.
bool isEmailKorean(const OutputLanguage &language, const ToneKey &tone, OutputTarget target);

} // namespace velkarion::pipeline
