#include "pipeline/segmented_correction.h"

#include "pipeline/classification.h"
#include "pipeline/ecma_regex.h"
#include "pipeline/output_cleanup.h"

#include <QElapsedTimer>

#include <exception>
#include <optional>

namespace velkarion::pipeline {

using core::Json;
using core::toStd;
using engines::CancelToken;
using engines::ChatPrompt;
using engines::GenerationResult;

SegmentRefused::SegmentRefused(const QString &reason)
    : UserError(
        QStringLiteral("refused: ") + (reason.isEmpty() ? QStringLiteral("refused") : reason))
    , m_reason(reason.isEmpty() ? QStringLiteral("refused") : reason)
{
}

namespace {

const QString kEnglish = QStringLiteral("en");

const EcmaRegex &englishFirstPerson()
{
    static const EcmaRegex regex = EcmaRegex::cached(QStringLiteral("(?i)\\b(?:I|I'm|I've)\\b"));
    return regex;
}

bool hasFirstPersonMarker(const QString &text)
{
    static const EcmaRegex korean = EcmaRegex::cached(QStringLiteral(
        "(?:저는|제가|저희|우리는|우리가|우리|나는|내가|난\\s|나를|저를|제\\s|내\\s)"));
    return korean.test(text) || englishFirstPerson().test(text);
}

// Removes a final run of sentence punctuation.
QString stripSentenceEnd(QString text)
{
    qsizetype end = text.size();
    while (end > 0
        && (text[end - 1] == u'.' || text[end - 1] == u'!' || text[end - 1] == u'?'
            || text[end - 1] == u'。'))
        --end;
    text.truncate(end);
    return text;
}

Json messagesJson(const ChatPrompt &prompt)
{
    return Json::array({ { { "role", "system" }, { "content", toStd(prompt.system) } },
        { { "role", "user" }, { "content", toStd(prompt.user) } } });
}

// One segmented call's state: the lane's engine, the request's token and what the call records.
// Lives in the frame of segmentedCall, which outlives every coroutine it starts.
class Segmenter final
{
public:
    Segmenter(PromptBundle bundle, engines::LaneEngine engine, CancelToken token, Json *attempts)
        : m_bundle(std::move(bundle))
        , m_engine(std::move(engine))
        , m_token(std::move(token))
        , m_attempts(attempts)
    {
    }

    QCoro::Task<QString> correct(QString text, int depth);

    Json segments = Json::array();
    Json corrections = Json::array();

private:
    QCoro::Task<QString> modelCall(ChatPrompt prompt);
    QCoro::Task<QString> segmentCall(ChatPrompt prompt, bool strict);
    QCoro::Task<QString> correctOperation(QString operation);
    bool english() const { return m_bundle.languageCode == kEnglish; }

    PromptBundle m_bundle;
    engines::LaneEngine m_engine;
    CancelToken m_token;
    Json *m_attempts;
};

QCoro::Task<QString> Segmenter::modelCall(ChatPrompt prompt)
{
    m_token.throwIfCancelled();
    // Arguments of an awaited call are named values: GCC 12 mishandles temporaries there.
    const engines::TextCallback silent = [](const QString &) {};
    const GenerationResult result = co_await m_engine(prompt, m_token, silent);
    m_attempts->push_back({ { "messages", messagesJson(prompt) }, { "output", toStd(result.text) },
        { "finish_reason", toStd(result.finishReason.value_or(QString())) },
        { "ms", result.totalMs }, { "error", toStd(result.error.value_or(QString())) } });
    if (result.refused)
        throw SegmentRefused(result.refusalReason.value_or(QString()));
    if (result.error)
        throw IncompleteSegment(*result.error);
    if (result.finishReason != QLatin1String("stop"))
        throw IncompleteSegment(
            QStringLiteral("incomplete segment (%1)").arg(result.finishReason.value_or(QString())));
    co_return result.text;
}

QCoro::Task<QString> Segmenter::segmentCall(ChatPrompt prompt, bool strict)
{
    m_token.throwIfCancelled();
    const QString raw = co_await modelCall(prompt);
    const QString answer = unwrapSegmentAnswer(raw);
    m_token.throwIfCancelled();
    co_return validateSegment(answer, m_bundle.languageCode, strict);
}

// The opening clause on its own, literally only when the free correction was rejected.
QCoro::Task<QString> Segmenter::correctOperation(QString operation)
{
    std::optional<SegmentRejected> rejected;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool literal = attempt == 1;
        try {
            const ChatPrompt prompt
                = buildExpressionPrompt(operation, m_bundle.languageCode, literal);
            const QString answer = co_await segmentCall(prompt, true);
            if (english() && !containsHangul(operation) && !operationKept(operation, answer))
                throw SegmentRejected(
                    QStringLiteral("opening clause lost during isolated correction"));
            co_return answer;
        } catch (const SegmentRejected &error) {
            rejected = error;
        }
    }
    throw *rejected;
}

QCoro::Task<QString> Segmenter::correct(QString text, int depth)
{
    m_token.throwIfCancelled();
    const std::optional<InstructionSplit> split = splitInstructionHead(text);
    if (!split) {
        const QString userPrompt = buildSegmentUserPrompt(m_bundle, text);
        const ChatPrompt prompt { m_bundle.systemPrompt, userPrompt };
        const QString answer = co_await segmentCall(prompt, false);
        const bool checkActor = depth > 0 && english() && containsHangul(text)
            && !hasFirstPersonMarker(text) && englishFirstPerson().test(answer);
        if (!checkActor)
            co_return answer;
        // A Korean sentence often leaves out its subject; the model then tends to make it "I".
        const ChatPrompt impersonal { m_bundle.systemPrompt
                + QStringLiteral(" The source does not identify the speaker as the actor. Use an "
                                 "impersonal or passive construction; do not introduce I or we."),
            userPrompt };
        const QString retried = co_await segmentCall(impersonal, false);
        if (englishFirstPerson().test(retried))
            throw SegmentRejected(
                QStringLiteral("unsupported actor remains after isolated translation retry"));
        corrections.push_back({ { "kind", kImplicitActorCorrection }, { "input", toStd(text) },
            { "before", toStd(answer) }, { "after", toStd(retried) } });
        co_return retried;
    }

    if (depth > kMaxSegmentDepth)
        throw SegmentRejected(QStringLiteral("nested text-operation depth exceeded"));

    QString prefix = split->head.left(split->head.size() - split->operation.size());
    if (!prefix.isEmpty() && (!english() || containsHangul(prefix))) {
        const ChatPrompt prompt = buildExpressionPrompt(prefix, m_bundle.languageCode, false);
        const QString translated = co_await segmentCall(prompt, false);
        prefix = stripSentenceEnd(translated) + QStringLiteral(": ");
    }
    const QString sourceOperation = split->operation;
    const QString operation = co_await correctOperation(sourceOperation);
    QString head = prefix + operation;
    const QString sourceBody = split->body;
    const int nextDepth = depth + 1;
    QString body = co_await correct(sourceBody, nextDepth);

    QString separator = split->separator;
    if (separator.startsWith(u','))
        separator = english() ? QStringLiteral("; ") : QStringLiteral(", ");
    if (head.endsWith(u'?')
        && (separator.startsWith(u',') || separator.startsWith(u'.') || separator.startsWith(u';')))
        separator = QStringLiteral(" ");
    else
        head = stripSentenceEnd(head);

    if (english() && !body.isEmpty()) {
        static const EcmaRegex sentenceStart = EcmaRegex::cached(
            QStringLiteral("^(?:that's|that|those|this|these|i|we|he|she|they|it|the|a|an)\\b"));
        static const EcmaRegex clauseStart = EcmaRegex::cached(
            QStringLiteral("^(?:That|Those|This|These|We|He|She|They|It|The|An)\\b"));
        if (separator.startsWith(u'.') && sentenceStart.test(body))
            body[0] = body[0].toUpper();
        else if (separator.startsWith(u';') && clauseStart.test(body))
            body[0] = body[0].toLower();
    }

    segments.push_back({ { "depth", depth }, { "source_head", toStd(split->head) },
        { "head", toStd(head) }, { "separator", toStd(separator) },
        { "source_body", toStd(split->body) }, { "body", toStd(body) } });
    co_return head + separator + body;
}

} // namespace

QCoro::Task<GenerationResult> segmentedCall(PromptBundle bundle, QString text,
    engines::LaneEngine engine, CancelToken token, engines::TextCallback onText)
{
    GenerationResult result;
    QElapsedTimer stopwatch;
    stopwatch.start();
    Segmenter segmenter(bundle, std::move(engine), token, &result.attempts);
    std::optional<SegmentRefused> refusal;
    std::optional<QString> failure;
    try {
        const int topDepth = 0;
        const QString corrected = co_await segmenter.correct(text, topDepth);
        token.throwIfCancelled();
        result.text = corrected;
        result.finishReason = QStringLiteral("stop");
        applyLayoutStep(result, bundle, text);
        result.firstTokenMs = stopwatch.elapsed();
        if (onText)
            onText(result.text);
    } catch (const SegmentRefused &error) {
        refusal = error;
    } catch (...) {
        failure = core::errorText(std::current_exception());
    }
    if (refusal) {
        result.text.clear();
        result.refused = true;
        result.refusalReason = refusal->reason();
        result.finishReason = QStringLiteral("refused");
    } else if (failure) {
        result.text.clear();
        result.error = failure;
    }
    for (const Json &segment : segmenter.segments)
        result.segments.push_back(segment);
    for (const Json &correction : segmenter.corrections)
        result.corrections.push_back(correction);
    result.totalMs = stopwatch.elapsed();
    co_return result;
}

} // namespace velkarion::pipeline
