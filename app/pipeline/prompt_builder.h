#pragma once

#include "engines/engine.h"
#include "pipeline/author_input.h"
#include "pipeline/languages.h"
#include "pipeline/output_target.h"

#include <QString>

#include <optional>

namespace velkarion::core {
struct Lane;
}

namespace velkarion::pipeline {

enum class WritingTask { Rewrite, Compose };
// "rewrite" or "compose", as records write it.
QString writingTaskName(WritingTask task);

// One lane's built prompts for one run.
struct PromptBundle
{
    QString systemPrompt;
    QString userPrompt;
    QString requestText; // rewrite: the request line; compose: the intent
    QString languageCode;
    ToneKey toneKey;
    QString promptVersion; // before any boundary suffix
    bool baseVerified = false; // rewrite only
    AuthorInput authorInput; // the effective author input the prompts were built from
    WritingTask task = WritingTask::Rewrite;
    bool operator==(const PromptBundle &) const = default;
};

// The chosen draft a compose run revises.
struct RevisionSource
{
    QString text;
    std::optional<QString> originalIntent;
    std::optional<bool> inputIsRequest;
};

// The model tag whose compose prompts get the quality variant.
inline constexpr char kQualityComposeModelTag[] = "gemma4-e4b-QAT-q4_0";

// The tag a lane's compose prompt is built with: the lane's model tag for a local llama-server
// lane, none for any other engine.
std::optional<QString> composeModelTag(const core::Lane &lane);

// `text` is the request text (the input trimmed); `toneLevel` the stored level, clamped here for
// the tone but tested as it is for baseVerified; `authorInput` the effective author input.
PromptBundle buildRewritePrompt(const QString &text, const OutputLanguage &language, int toneLevel,
    OutputTarget target, const AuthorInput &authorInput);
// `modelTag` is the lane's tag when its engine is a local llama-server, absent otherwise.
PromptBundle buildComposePrompt(const QString &text, const OutputLanguage &language, int toneLevel,
    OutputTarget target, const AuthorInput &authorInput,
    const std::optional<RevisionSource> &revision, const std::optional<QString> &modelTag);
// The rewrite user prompt of the bundle around one segment of the text.
QString buildSegmentUserPrompt(const PromptBundle &bundle, const QString &segment);
// The prompt that corrects or translates one short expression on its own ("en" or "ko" target).
engines::ChatPrompt buildExpressionPrompt(
    const QString &expression, const QString &languageCode, bool literal);

// A rewrite into English or Korean of a text that opens with an instruction head runs segment by
// segment.
bool isBoundaryMode(const PromptBundle &bundle, const QString &text);
QString recordedPromptVersion(const PromptBundle &bundle, const QString &text);
bool promptVerified(const PromptBundle &bundle, const QString &text);

} // namespace velkarion::pipeline
