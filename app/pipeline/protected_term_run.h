#pragma once

#include "engines/cancel_token.h"
#include "engines/engine.h"
#include "engines/engine_for.h"
#include "pipeline/prompt_builder.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace velkarion::pipeline {

// One lane's run for one request: a single call, asked once more with a reminder when the answer
// lacks a protected term of the author input. While a retry is possible nothing is streamed; the
// chosen answer then reaches `onText` whole. `text` is the trimmed input. Never throws.
QCoro::Task<engines::GenerationResult> protectedTermRun(PromptBundle bundle, QString text,
    engines::LaneEngine engine, engines::CancelToken token, engines::TextCallback onText);

// One attempt of a lane: segmented correction in boundary mode, else the bundle's prompt sent
// once, streamed to `onText`, with the layout step applied. Never throws: an engine failure
// comes back as the result's error ("cancelled" once the token is cancelled).
QCoro::Task<engines::GenerationResult> singleCall(PromptBundle bundle, QString text,
    engines::LaneEngine engine, engines::CancelToken token, engines::TextCallback onText);

// The system prompt of the retry after an answer that lacked `missing`.
QString protectedTermsRetryPrompt(const PromptBundle &bundle, const QStringList &missing);

} // namespace velkarion::pipeline
