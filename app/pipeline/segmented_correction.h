#pragma once

#include "core/errors.h"
#include "engines/cancel_token.h"
#include "engines/engine.h"
#include "engines/engine_for.h"
#include "pipeline/prompt_builder.h"

#include <QCoroTask>
#include <QString>

namespace velkarion::pipeline {

// A segment answer the engine reported as refused; text() is "refused: " and the reason.
class SegmentRefused final : public core::UserError
{
public:
    // An empty reason becomes "refused".
    explicit SegmentRefused(const QString &reason);
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

// A segment call that did not finish cleanly; text() is the engine's error, or
// "incomplete segment (<finish reason>)".
class IncompleteSegment final : public core::UserError
{
    using UserError::UserError;
};

// The text of the correction entries the pipeline adds to a result's `corrections`.
inline constexpr char kProtectedTermsCorrection[] = "protected_terms";
inline constexpr char kProtectedTermsFallbackCorrection[] = "protected_terms_fallback";
inline constexpr char kImplicitActorCorrection[] = "implicit_actor";

// Heads nested deeper than this fail the segmented call.
inline constexpr int kMaxSegmentDepth = 3;

// Rewrites a text that opens with an instruction head piece by piece: the opening clause and the
// body are corrected (or translated) in separate model calls and joined again. Never throws: a
// failure leaves the text empty and sets `error` ("cancelled" when the token was cancelled), a
// refused segment sets `refused`. Every model call is listed in `attempts`, every split in
// `segments`. `text` is the trimmed input; `onText` gets the joined text once, at the end.
// UI thread only; the engine is called one segment at a time.
QCoro::Task<engines::GenerationResult> segmentedCall(PromptBundle bundle, QString text,
    engines::LaneEngine engine, engines::CancelToken token, engines::TextCallback onText);

} // namespace velkarion::pipeline
