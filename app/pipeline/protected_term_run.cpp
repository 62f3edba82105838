#include "pipeline/protected_term_run.h"

#include "pipeline/output_cleanup.h"
#include "pipeline/segmented_correction.h"

#include <optional>

namespace velkarion::pipeline {

using core::Json;
using core::toStd;
using engines::GenerationResult;

namespace {

void ignoreText(const QString &)
{
}

// A whole answer that may be shown and checked for terms.
bool finishedCleanly(const GenerationResult &result)
{
    return !result.error && !result.refused && !result.truncated
        && result.finishReason == QLatin1String("stop");
}

Json termsJson(const QStringList &terms)
{
    Json list = Json::array();
    for (const QString &term : terms)
        list.push_back(toStd(term));
    return list;
}

void deliver(const engines::TextCallback &onText, const QString &text)
{
    if (onText)
        onText(text);
}

} // namespace

QString protectedTermsRetryPrompt(const PromptBundle &bundle, const QStringList &missing)
{
    return bundle.systemPrompt + u'\n'
        + QStringLiteral("The previous result omitted protected spellings. Retain these literal "
                         "terms: ")
        + QString::fromUtf8(core::encodeJsonCompact(termsJson(missing))) + QStringLiteral(". ")
        + (bundle.task == WritingTask::Compose
                ? QStringLiteral("Generate again from the same context and intent, revising the "
                                 "draft if supplied.")
                : QStringLiteral("Regenerate from the original text."));
}

QCoro::Task<GenerationResult> singleCall(PromptBundle bundle, QString text,
    engines::LaneEngine engine, engines::CancelToken token, engines::TextCallback onText)
{
    if (isBoundaryMode(bundle, text)) {
        GenerationResult segmented = co_await segmentedCall(bundle, text, engine, token, onText);
        co_return segmented;
    }
    // Arguments of an awaited call are named values: GCC 12 mishandles temporaries there.
    const engines::ChatPrompt prompt { bundle.systemPrompt, bundle.userPrompt };
    GenerationResult result = co_await engine(prompt, token, onText);
    if (token.isCancelled())
        co_return result;
    applyLayoutStep(result, bundle, text);
    co_return result;
}

QCoro::Task<GenerationResult> protectedTermRun(PromptBundle bundle, QString text,
    engines::LaneEngine engine, engines::CancelToken token, engines::TextCallback onText)
{
    if (bundle.authorInput.protectedTerms.isEmpty()) {
        GenerationResult only = co_await singleCall(bundle, text, engine, token, onText);
        co_return only;
    }

    const engines::TextCallback silent = ignoreText;
    GenerationResult first = co_await singleCall(bundle, text, engine, token, silent);
    if (token.isCancelled() || !finishedCleanly(first))
        co_return first;
    const QStringList missing = findMissingTerms(bundle.authorInput, first.text);
    if (missing.isEmpty()) {
        deliver(onText, first.text);
        co_return first;
    }

    PromptBundle retryBundle = bundle;
    retryBundle.systemPrompt = protectedTermsRetryPrompt(bundle, missing);
    retryBundle.baseVerified = false;
    GenerationResult retry = co_await singleCall(retryBundle, text, engine, token, silent);
    retry.totalMs += first.totalMs;
    retry.corrections.push_back({ { "kind", kProtectedTermsCorrection },
        { "before", toStd(first.text) }, { "missing", termsJson(missing) } });
    if (token.isCancelled())
        co_return retry;
    if (finishedCleanly(retry)) {
        // The retry wins even when it still lacks a term; the lane says which.
        retry.missingTerms = findMissingTerms(bundle.authorInput, retry.text);
        deliver(onText, retry.text);
        co_return retry;
    }

    // A failed retry never costs the author a usable first answer.
    first.totalMs = retry.totalMs;
    first.corrections.push_back(
        { { "kind", kProtectedTermsFallbackCorrection }, { "missing", termsJson(missing) },
            { "retry_error", toStd(retry.error.value_or(QString())) },
            { "retry_refused", retry.refused },
            { "retry_finish_reason", toStd(retry.finishReason.value_or(QString())) } });
    first.missingTerms = missing;
    deliver(onText, first.text);
    co_return first;
}

} // namespace velkarion::pipeline
