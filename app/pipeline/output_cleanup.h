#pragma once

#include "core/errors.h"
#include "engines/engine.h"
#include "pipeline/author_input.h"
#include "pipeline/prompt_builder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velkarion::pipeline {

// A segment answer that segmented correction must not use; text() is one of the four fixed
// messages.
class SegmentRejected final : public core::UserError
{
    using UserError::UserError;
};

// A range of UTF-16 code units, end exclusive.
struct TextRange
{
    qsizetype start = 0;
    qsizetype end = 0;
    bool operator==(const TextRange &) const = default;
};

// Texts longer than this (in UTF-16 code units) are never re-laid-out.
inline constexpr qsizetype kMaxLayoutLength = 16000;

// The model output as shown in a lane: reasoning blocks, a code fence and one layer of each kind
// of wrapping quotes removed.
QString cleanForDisplay(const QString &raw);

// The text a finished lane shows: empty for an error or a refusal, else the cleaned output.
QString displayText(const engines::GenerationResult &result);

// What a finished lane result says about running the layout step; nullopt means it runs.
struct LayoutFacts
{
    bool hasError = false;
    bool refused = false;
    bool truncated = false;
    std::optional<QString> finishReason;
};
// "generation_error", "refused", "incomplete", "composition", "editing_request", "single_line",
// in that order of precedence, or nullopt.
std::optional<QString> layoutStatusFor(
    const LayoutFacts &facts, const PromptBundle &bundle, const QString &requestText);

// Sets the result's layoutStatus and, when the step runs, restores the request's line breaks in
// its text.
void applyLayoutStep(
    engines::GenerationResult &result, const PromptBundle &bundle, const QString &requestText);

// The output with the input's line and paragraph breaks put back, or the output unchanged when
// that cannot be done safely. Never fails.
QString restoreLayout(const QString &input, const QString &output);

bool isCodeLike(const QString &text);
// Each non-blank line, trimmed of white space.
QList<TextRange> lineRanges(const QString &text);
// The end positions of the sentences that are followed by more text.
QList<qsizetype> sentenceBoundaries(const QString &text);
// True when every code span, number, CamelCase and snake_case word of `first` occurs in `second`.
bool sameProtectedTokens(const QString &first, const QString &second);
// Every run of white space made one space, then trimmed.
QString collapseWhitespace(const QString &text);

// The protected terms of the author input that the output lacks, in their order.
QStringList findMissingTerms(const AuthorInput &authorInput, const QString &output);

// The answer trimmed and, when it is a JSON string literal, decoded and trimmed.
QString unwrapSegmentAnswer(const QString &raw);
// The answer when a segment may use it; throws SegmentRejected otherwise.
QString validateSegment(const QString &answer, const QString &languageCode, bool strict);

} // namespace velkarion::pipeline
