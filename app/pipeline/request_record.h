#pragma once

#include "core/json.h"
#include "core/time_format.h"
#include "pipeline/author_input.h"
#include "pipeline/languages.h"
#include "pipeline/output_target.h"
#include "pipeline/prompt_builder.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velkarion::pipeline {

// What one request asked and where its input came from, as a JSON object whose members are in
// their documented order. It lives with its request; with `record` on, the finished request's
// record is kept on disk (request_store.h).
using RequestRecord = core::Json;

// SHA-256 of the bytes as 64 lower-case hexadecimal digits; a text is hashed as UTF-8.
QString sha256Hex(QByteArrayView bytes);
QString sha256Hex(const QString &text);

// The id of the lane at `index` in configuration order: "a", "b", … (at most 26 lanes).
QString laneId(qsizetype index);

// Where the current input came from. Replaced as a whole by each capture; the typed value is the
// default one.
struct CaptureInfo
{
    QString text;
    QString inputSource = QStringLiteral("edit");
    QString sourceApp; // executable name, empty when typed
    QString sourceAppName;
    QString windowTitle;
    bool captureTruncated = false;
    QString token; // the desktop's proof of the source field; empty when it cannot be verified
    bool operator==(const CaptureInfo &) const = default;

    // A result may be pasted back only into a field the desktop can verify again.
    bool allowsPasteBack() const
    {
        return !token.isEmpty() && !captureTruncated
            && (inputSource == QLatin1String("selection") || inputSource == QLatin1String("field"));
    }
};

// How successive requests on one text relate. The workspace controller keeps one of these:
// advance() before a request's record is built, recorded() right after it, clear() whenever a new
// document begins (blank rewrite input, capture, history step, task switch).
struct DocumentIdentifiers
{
    std::optional<QString> documentId;
    std::optional<QString> sourceRevisionId;
    int sourceRevision = 0;
    std::optional<QString> lastInputSha256;
    std::optional<QString> parentRequestId;

    // Starts the document when there is none and a new source revision when the trimmed input's
    // digest differs from the previous request's.
    void advance(const QString &inputSha256);
    // The request becomes the parent of the next one.
    void recorded(const QString &requestId);
    void clear() { *this = {}; }
    bool operator==(const DocumentIdentifiers &) const = default;
};

// The compose state a compose request describes.
struct CompositionState
{
    QString intent; // the current intent
    bool inputIsRequest = true;
    std::optional<RevisionSource> revisionSource;
    // Where the revised draft came from; meaningful only with a revision source.
    QString sourceRequestId;
    QString sourceLane;
};

// The workspace state a request starts from, once its identifiers are advanced and its lanes are
// shuffled.
struct RecordState
{
    core::Micros startedAt {};
    QString machineId;
    CaptureInfo capture;
    QString rawInput; // as typed; the record holds it trimmed
    WritingTask task = WritingTask::Rewrite;
    OutputLanguage language;
    int toneLevel = 1;
    OutputTarget target = kDefaultTarget;
    RenderFormat renderFormat = kInitialRenderFormat;
    AuthorInput effectiveAuthorInput;
    AuthorInput committedAuthorInput;
    std::optional<QString> inputHashAtGuidance;
    CompositionState composition; // read for compose only
    DocumentIdentifiers identifiers;
    QStringList displayOrder; // lane ids, shuffled
};

// The record of a request. `lanePrompts` are in configuration order and not empty; "the first
// lane" is the first configured one, so the shuffle never changes which prompt describes the
// request. Throws core::StateError when there is no lane prompt.
RequestRecord buildRequestRecord(const RecordState &state, const QString &requestId,
    const QString &trigger, const QList<PromptBundle> &lanePrompts);

} // namespace velkarion::pipeline
